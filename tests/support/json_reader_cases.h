/*
 * Builds the table of inputs and expected outcomes for the JSON reader. jsonReaderCases returns a
 * new list on each call, and jsonNested and jsonManyKeys generate the inputs that are too long to
 * write out. A runner passes each text to the reader in the mode serviceText names, then compares
 * the outcome with accepted and why. Several inputs appear in both modes, because the service mode
 * repairs what the strict mode refuses.
 */
#pragma once

// The bounded JSON reader's cases, shared by its QtTest (tst_json_parse) and by the program that runs the reader
// over them under the address and undefined-behaviour sanitizers (json_parse_sanitized).
#include <string>
#include <string_view>
#include <vector>

namespace vorela::test {

// The rows below fill these fields by position, so the order matters: swapping the two bools would
// still compile and silently change what a case expects.
struct JsonReaderCase
{
    const char *name;
    // A std::string because some cases hold a NUL byte. Those literals need the s suffix: "[1]\0"s
    // has four bytes, while a plain literal would be cut to three and lose the point of the case.
    std::string text;
    bool serviceText;      // read as the service's answer (repaired) or strictly
    bool accepted;
    std::string why;       // accepted: the result, compactly written; refused: part of the reason
};

// Depth 2 gives [[]]. The depth must not be negative, as it is cast to an unsigned size. The
// result is already compact, so the 64-level case uses it as both input and expected output.
inline std::string jsonNested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// A count of 2 gives {"k0":0,"k1":1}, and 0 gives {}. The keys all differ, so no entries merge and
// 10001 is exactly one past the limit.
inline std::string jsonManyKeys(int count)
{
    std::string out = "{";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return out + "}";
}

inline std::vector<JsonReaderCase> jsonReaderCases()
{
    using namespace std::string_literals;
    // 17 digits and 292 zeros make 309 digits, which is 1.7976931348623157e308 and still fits a
    // double. 309 nines do not, so the digit count alone cannot decide.
    const std::string digits309 = "17976931348623157" + std::string(292, '0'); // DBL_MAX, rounded to 17 digits
    // This is 1e399, past a double without any exponent written.
    const std::string digits400 = "1" + std::string(399, '0');
    const std::string marker = R"("\u0000\u0001number out of range")";
    // In the number cases the value decides, not the exponent: 0.00001e313 is 1e308 and stays,
    // 0.00001e314 is 1e309 and goes. What goes is the outermost list element, so a number too
    // large inside "w" removes the whole task "x" and leaves "y". In the repair cases a bad byte
    // becomes EF BF BD, which is U+FFFD. The literals are split before b" because b is a hex digit
    // and would be read as part of the \x escape.
    return {
        // Limits
        {"64 levels", jsonNested(64), true, true, jsonNested(64)},
        {"65 levels", jsonNested(65), true, false, "Nested deeper"},
        {"100000 levels", jsonNested(100000), true, false, "Nested deeper"},
        {"maps count as levels", [] {
             // Opens 65 maps around a single 1, one more than the 64 levels accepted for lists, to
             // show that both kinds share the limit.
             std::string s;
             for (int i = 0; i < 65; ++i)
                 s += "{\"a\":";
             return s + "1" + std::string(65, '}');
         }(), true, false, "Nested deeper"},
        {"10001 keys", jsonManyKeys(10001), true, false, "more than 10000 entries"},
        {"10001 keys, strict", jsonManyKeys(10001), false, false, "more than 10000 entries"},
        {"a repeated key keeps its place and the last value", R"({"a":1,"b":2,"a":3})", true, true,
         R"({"a":3,"b":2})"},

        // Malformed
        {"empty", "", true, false, "Not JSON"},
        {"not JSON", R"({"a":)", true, false, "Not JSON"},
        {"trailing bytes", "{} x", true, false, "Not JSON"},
        {"bad bytes outside a text", "{\"a\":1}\xFF", true, false, "Not JSON"},
        {"ends on an exponent mark", "[1111111111e", true, false, "Not JSON"},
        {"ends on an exponent sign", "[1e+", true, false, "Not JSON"},
        {"ends on a huge exponent mark", "[" + digits400 + "e", true, false, "Not JSON"},
        {"a point without digits", "[1.]", true, false, "Not JSON"},
        {"a minus alone", "[-]", true, false, "Not JSON"},
        {"two exponents past a double are not one number", "[1e999e1]", true, false, "Not JSON"},
        {"a leading zero past a double", "[01e999]", true, false, "Not JSON"},

        // Numbers past a double drop the outermost list element holding them
        {"beside a record", R"([1e999,{"id":"a"}])", true, true, R"([{"id":"a"}])"},
        {"deep in a record", R"({"tasks":[{"id":"x","w":[1,-2.5E+400]},{"id":"y"}]})", true, true,
         R"({"tasks":[{"id":"y"}]})"},
        {"the outermost element goes, not the inner one", "[[1,[1e999]],[2],3]", true, true, "[[2],3]"},
        {"two in one record", R"([{"a":1e999,"b":1e999},{"c":1}])", true, true, R"([{"c":1}])"},
        {"every element", "[1e999,-1e999,1E+999]", true, true, "[]"},
        {"outside any list", R"({"serverTime":1e999})", true, false, "out of range"},
        {"alone", "1e999", true, false, "out of range"},
        {"strict: refused", "[1e999]", false, false, "overflow"},

        // The exponent judged by its value
        {"mantissa below 1, exponent past 64 bits", "[0.4e99999999999999999999,1]", true, true, "[1]"},
        {"mantissa below 1, huge negative exponent", "[0.4e-99999999999999999999,1]", true, true, "[0.0,1]"},
        {"an exponent of a thousand digits", "[7e" + std::string(1000, '9') + ",1]", true, true, "[1]"},
        {"a tiny number reads as zero", "[1e-99999999999999999999]", true, true, "[0.0]"},
        {"a tiny number reads as zero, strict", "[1e-99999999999999999999]", false, true, "[0.0]"},
        {"zero with a huge exponent is zero", "[0e99999999999999999999,-0.000E+99999999999999]", true, true,
         "[0.0,-0.0]"},
        {"the largest double", "[1.7976931348623157e308]", true, true, "[1.7976931348623157e+308]"},
        {"just past the largest double", "[1.7976931348623159e308,1]", true, true, "[1]"},
        {"309 digits that fit", "[" + digits309 + "]", true, true, "[1.7976931348623157e+308]"},
        {"309 digits that do not", "[" + std::string(309, '9') + ",1]", true, true, "[1]"},
        {"400 digits", "[" + digits400 + ",1]", true, true, "[1]"},
        {"leading fraction zeros count", "[0.00001e313,0.00001e314]", true, true, "[1e+308]"},

        // A number where a key must be
        {"a key past a double", R"({1e999:"x"})", true, false, "Not JSON"},
        {"a key past a double, capital E", "{9999E9999:1}", true, false, "Not JSON"},
        {"a key past a double, in a list", R"([{1e999:"x"}])", true, false, "Not JSON"},
        {"a plain number as a key", "{1:2}", true, false, "Not JSON"},
        {"a key past a double, strict", R"({1e999:"x"})", false, false, "Not JSON"},

        // Texts the service sends are texts, whatever they spell
        {"a text spelling the old marker", "[{\"t\":" + marker + "},{\"t\":1e999}]", true, true,
         "[{\"t\":" + marker + "}]"},
        {"a key spelling the old marker", "{" + marker + ":1}", true, true, "{" + marker + ":1}"},

        // NUL
        {"a NUL between two texts", "{\"tasks\":[]}\0{\"tasks\":[1]}"s, true, false, "NUL"},
        {"a NUL at the end", "[1]\0"s, true, false, "NUL"},
        {"a NUL between two texts, strict", "{}\0{}"s, false, false, "NUL"},
        {"a NUL inside a text", "[\"a\0b\"]"s, true, false, "NUL"},
        {"an escaped NUL is a character", R"(["a\u0000b"])", true, true, R"(["a\u0000b"])"},

        // Repairs inside texts
        {"a lone surrogate escape", R"(["a\ud83db"])", true, true, "[\"a\xEF\xBF\xBD" "b\"]"},
        {"an escape cut at the end", R"(["a\ud83)", true, false, "Not JSON"},
        {"a backslash at the end", "[\"a\\", true, false, "Not JSON"},
        {"a sequence cut at the end", "[\"a\xF0\x9F\x98", true, false, "Not JSON"},
        {"an invalid byte", "[\"a\xFF" "b\"]", true, true, "[\"a\xEF\xBF\xBD" "b\"]"},
        {"an invalid byte, strict", "[\"a\xFF" "b\"]", false, false, "Not JSON"},
    };
}

} // namespace vorela::test
