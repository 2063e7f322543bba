#!/usr/bin/env python3
"""Sums the edge times of a build's .ninja_log by kind of step.

Usage: tools/ninja_cost.py [BUILD_DIR]   (default: build)

Each step's time is its wall time as ninja saw it, so on a busy machine the figures are larger than the CPU
time; compare them between builds made the same way. Only the newest entry of each output counts, so run it
after a clean build to see the whole build.
"""
import collections
import os
import re
import sys

KINDS = [
    ("qml cache objects", r"(\.rcc/qmlcache/.*\.cpp|/qmlcache_batches/.*\.cpp)\.o$"),
    ("core moc objects", r"^src/.*_autogen/mocs_compilation\.cpp\.o$"),
    ("core objects", r"^src/CMakeFiles/vorela_core\.dir/.*\.o$"),
    ("other src objects", r"^src/.*\.o$"),
    ("test support objects", r"^tests/CMakeFiles/vorela_testsupport\.dir/.*\.o$"),
    ("test moc objects", r"^tests/.*_autogen/mocs_compilation\.cpp\.o$"),
    ("test objects", r"^tests/.*\.o$"),
    ("test moc runs", r"^tests/.*_autogen/timestamp$"),
    ("moc runs (other)", r"_autogen/timestamp$"),
    ("test links", r"^tests/tst_[^/]*$"),
    ("bench objects", r"^bench/.*\.o$"),
    ("bench links", r"^bench/[^/.]*$"),
    ("tool objects", r"^tools/.*\.o$"),
    ("qml and resource generation", r"(\.rcc/|/qml/|qmltyperegistrations|\.qrc|qmlcache|_qml\.cpp$|\.qml$)"),
    ("libraries and app links", r"(\.a$|^vorela$|^vorela-devservice$)"),
]


def kind_of(output):
    for name, pattern in KINDS:
        if re.search(pattern, output):
            return name
    return "other"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    edges = {}
    with open(os.path.join(build, ".ninja_log"), encoding="utf-8") as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _, output, command_hash = line.rstrip("\n").split("\t")
            output = os.path.relpath(output, os.path.abspath(build)) if os.path.isabs(output) else output
            # One command can have several outputs: count it once, under the first kind that one of them has.
            edges.setdefault((command_hash, start, end), (int(end) - int(start), []))[1].append(output)
    totals = collections.defaultdict(lambda: [0, 0])
    for seconds_ms, outputs in edges.values():
        kinds = [kind_of(output) for output in outputs]
        known = [kind for kind in kinds if kind != "other"]
        entry = totals[min(known, key=[name for name, _ in KINDS].index) if known else "other"]
        entry[0] += seconds_ms
        entry[1] += 1
    width = max(len(name) for name in totals)
    for name, (ms, count) in sorted(totals.items(), key=lambda item: -item[1][0]):
        print(f"{name:<{width}}  {ms / 1000:9.1f} s  {count:5d} steps  {ms / 1000 / count:6.2f} s each")
    print(f"{'total':<{width}}  {sum(v[0] for v in totals.values()) / 1000:9.1f} s")


if __name__ == "__main__":
    main()
