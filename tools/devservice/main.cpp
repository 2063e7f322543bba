// vorela-devservice: a development and test stand-in for the Vorela service. Not for production use.
#include "dev_service.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Printed as it stands by --help. Its defaults are copies of the numbers in Settings and of main's
// port, so a changed default has to be changed here too: 2592000 is 30 * 24 * 3600, the refresh
// lifetime.
const char kHelp[] = R"(vorela-devservice - a local development and test stand-in for the Vorela service.

This is a development and test tool, not a service to deploy: it keeps everything in memory (or in one JSON file),
sends no text messages and its assistant understands only the sentence forms below. It listens on 127.0.0.1 only, never on another
interface. One-time codes are printed here, on its console.

Usage: vorela-devservice [options]
  --port N            port on 127.0.0.1 (default 8787; 0 picks a free one). The first line printed is
                      "vorela-devservice: listening on http://127.0.0.1:<port>".
  --data DIR          keep the state in DIR/state.json across runs (default: memory only)
  --dev               development mode: every one-time code is 11111
  --code CODE         every one-time code is CODE (for tests)
  --access-ttl SEC    lifetime of an access token in seconds (default 900)
  --refresh-ttl SEC   lifetime of a refresh token in seconds (default 2592000); each refresh rotates it
  --resend SEC        wait before another code may be asked for the same phone (default 60)
  --stream-delay MS   pause between the pieces of a streamed answer (default 60)
  --with-parent       stop when standard input closes (a test that started it has ended, even by a crash)
  --help              this text

Endpoints: POST /auth/otp/request, /auth/otp/verify, /auth/refresh, /auth/logout; GET and PATCH /me;
POST and DELETE /me/avatar; GET and DELETE /me/sessions, DELETE /me/sessions/{id};
POST /me/account/delete/request, /me/account/delete; GET /catalog (ETag, 304), /app-config,
/media/backgrounds, /media/sounds, /media/azans, /media/musics (files under /files/media/...);
POST /sync; GET and DELETE /ai/history; POST /ai/chat and /ai/report (streams of "data:" lines).

The assistant (POST /ai/chat) changes the account's planner in the space of the request (or the one a message
names: "برنامه درسیم"), writes each change into the account's /sync state before its event goes out, and keeps
both messages in the history. It understands:
  - planning, with a day ("فردا", "پس‌فردا", a weekday), a repeat ("هر روز", "هر شنبه و دوشنبه"), a time
    ("ساعت ۵ عصر") or a range ("از ۱۰ تا ۱۳"): "فردا ساعت ۷ صبح بیدارم کن" (with an alarm), "هر روز ساعت ۱۰ شب
    کتاب بخونم", "هر شنبه و دوشنبه ساعت ۴ کلاس زبان دارم" (with a notification);
  - something already done, made done for today: "یک ساعت پیش ورزش کردم", "از ۱۰ تا ۱۳ دینی خوندم";
  - today's tasks of the space: "امروز چه کارهایی دارم؟", "امروز چه درس‌هایی دارم؟";
  - moving a task by its title: "<title> را به ساعت ۶ عصر ببر";
  - deleting a task by its title: "<title> را حذف کن";
  - "/task <title>": a task for today with that title;
  - "/bad-event", "/bad-task", "/error", "/cut": a malformed event, a task event whose task does not read, an
    error event, a connection cut in the middle of a line.
Anything else gets a text-only reply.
)";

// Every change is already on disk when its answer goes out, so a stop request ends the process at once instead
// of waiting for idle keep-alive connections to time out.
void stop(int)
{
    // _Exit runs no destructors and no atexit handlers, which is what allows it inside a signal
    // handler. It need not flush stdio either, so console output has to be flushed when it is
    // printed.
    std::_Exit(0);
}

// Reads a whole decimal text from 0 to 100000000 and leaves `out` alone on failure. With "60s"
// strtol stops at the "s", so *end is not zero and the text is refused. A number too big for long
// comes back as the largest or smallest long, which the range check refuses as well; what passes
// fits an int.
bool readInt(const char *text, int &out)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 0 || value > 100000000)
        return false;
    out = int(value);
    return true;
}

} // namespace

// Reads the options, builds the service, installs its routes, binds, announces the port and then
// serves until the server stops. The exit code is 2 for a bad option and 1 when binding or
// listening fails. Options take effect from left to right, so a bad one ahead of --help ends the
// run before the help is printed.
int main(int argc, char **argv)
{
    devservice::Settings settings;
    int port = 8787;
    bool withParent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Captures `i` by reference: ++i steps over the value, so the loop does not take it for an
        // option. For "--port 9000" the next turn starts after 9000. Without a value the || stops
        // before argv is read, and `arg` is a copy, so the message still names the option.
        auto intOption = [&](int &out) {
            if (!hasValue || !readInt(argv[++i], out)) {
                std::fprintf(stderr, "vorela-devservice: %s needs a number\n", arg.c_str());
                std::exit(2);
            }
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--port") {
            intOption(port);
        } else if (arg == "--data" && hasValue) {
            settings.dataDir = argv[++i];
        } else if (arg == "--dev") {
            // Shares its field with --code, so the later of the two wins: "--dev --code 42" gives
            // 42.
            settings.fixedCode = "11111";
        } else if (arg == "--code" && hasValue) {
            settings.fixedCode = argv[++i];
        } else if (arg == "--access-ttl") {
            intOption(settings.accessTtlSeconds);
        } else if (arg == "--refresh-ttl") {
            intOption(settings.refreshTtlSeconds);
        } else if (arg == "--resend") {
            intOption(settings.resendSeconds);
        } else if (arg == "--stream-delay") {
            intOption(settings.streamDelayMs);
        } else if (arg == "--with-parent") {
            withParent = true;
        } else {
            std::fprintf(stderr, "vorela-devservice: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }

    // The constructor takes the settings by value, so main can still read fixedCode below. Being
    // declared before the server, the service is destroyed after it and outlives the handlers
    // installed there.
    devservice::DevService service(settings);
    httplib::Server server;
    // Bounded like the app's own client: a body over 32 MiB is answered 413, and a client that stops sending
    // (or reading) is dropped after 10 s instead of holding a worker.
    server.set_payload_max_length(32 * 1024 * 1024);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(5);
    service.install(server);
    // Flushed line by line, because stdout into a pipe is buffered in blocks and stop() would lose
    // what is still waiting.
    server.set_logger([](const httplib::Request &request, const httplib::Response &response) {
        std::printf("vorela-devservice: %s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
        std::fflush(stdout);
    });

    const char *host = "127.0.0.1"; // loopback only, whatever the options say
    // Both ways end in the real port or a value that fails the check below: bind_to_any_port gives
    // the port it picked, while bind_to_port gives a bool that is turned into `port` or -1.
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "vorela-devservice: cannot listen on %s:%d\n", host, port);
        return 1;
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    if (withParent) {
        // fread blocks until bytes come, which are thrown away, and gives 0 once the input ends,
        // which also happens when the parent dies and its end of the pipe closes. The thread is
        // detached because it may sit in that read for the whole run. With an input that is
        // already at its end, the process stops at once.
        std::thread([] {
            char buffer[256];
            while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
            }
            std::_Exit(0);
        }).detach();
    }
    // Printed after the bind, so a reader of this line gets the port really in use even when 0 was
    // asked for. Nothing may go to stdout before it, since the help promises it as the first line.
    std::printf("vorela-devservice: listening on http://%s:%d\n", host, bound);
    if (settings.fixedCode)
        std::printf("vorela-devservice: every one-time code is %s\n", settings.fixedCode->c_str());
    // listen_after_bind blocks, so without this flush a parent reading through a pipe could wait
    // for the port without end.
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
