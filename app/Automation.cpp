/*
 * Drives the program through lines of JSON: each line that is not blank is one command and gets
 * one line of JSON back. The Run loops collect lines and pass them to HandleLine, which finds the
 * handler registered under "cmd" and turns its result, or what it throws, into the answer.
 * Handlers read their numbers through Int and Number, whose BadArgument ends up as an error answer
 * instead of stopping the loop. "quit" sets mQuit, which both loops test before taking the next
 * line.
 */
#include "app/Automation.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <iostream>
#include <sstream>

namespace tu {

void Automation::Register(const std::string& name, Handler handler) {
    // Registering a name again replaces its handler.
    mHandlers[name] = std::move(handler);
}

std::string Automation::HandleLine(std::string_view line) {
    nlohmann::json answer;
    nlohmann::json command = nlohmann::json::parse(line, nullptr, false);
    if (command.is_discarded() || !command.is_object()) {
        answer = Error("not a JSON object");
    } else if (!command.contains("cmd") || !command["cmd"].is_string()) {
        answer = Error("missing \"cmd\"");
    } else {
        const std::string name = command["cmd"].get<std::string>();
        // Tested before the map, so a handler registered as "quit" is not reached.
        if (name == "quit") {
            mQuit = true;
            answer = {{"ok", true}};
        } else if (auto it = mHandlers.find(name); it == mHandlers.end()) {
            answer = Error("unknown command " + name);
        } else {
            // json::exception derives from std::exception, so its catch has to come before the
            // general one; otherwise a field of the wrong type would be reported as a failed
            // command, not as bad arguments.
            try {
                answer = it->second(command);
                // A handler may return a bare value: 5 becomes {"ok": true, "result": 5}. An
                // object that already has "ok" keeps it, so a handler can report its own error.
                if (!answer.is_object()) answer = {{"ok", true}, {"result", answer}};
                if (!answer.contains("ok")) answer["ok"] = true;
            } catch (const BadArgument& e) {
                answer = Error(std::string("bad arguments for ") + name + ": " + e.what());
            } catch (const nlohmann::json::exception& e) {
                answer = Error(std::string("bad arguments for ") + name + ": " + e.what());
            } catch (const std::exception& e) {
                answer = Error(name + " failed: " + e.what());
            }
        }
    }
    // The indent of -1 keeps the answer on one line, as the line protocol needs. Invalid UTF-8 is
    // replaced, because the default would throw here, outside the try.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

const nlohmann::json& Field(const nlohmann::json& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end()) throw Automation::BadArgument(std::string("\"") + key + "\" is missing");
    if (!it->is_number()) throw Automation::BadArgument(std::string("\"") + key + "\" must be a number");
    return *it;
}

std::string Range(const char* key, double lo, double hi) {
    std::ostringstream s;
    s << "\"" << key << "\" must be within " << lo << " and " << hi;
    return s.str();
}

}  // namespace

// Every number is checked as a double first: converting an out-of-range double to an integer (or to
// a float) is undefined behaviour, and 1e300 is a valid JSON number.
std::int64_t Automation::Int(const nlohmann::json& c, const char* key, std::int64_t lo, std::int64_t hi) {
    const nlohmann::json& v = Field(c, key);
    auto outside = [&] { return BadArgument(Range(key, double(lo), double(hi))); };
    // Comes first because is_number_integer is also true for unsigned values, and one above the
    // int64 maximum would turn negative if read as signed.
    if (v.is_number_unsigned()) {
        std::uint64_t u = v.get<std::uint64_t>();
        // hi < 0 is tested before the cast, which would turn a negative bound into a huge one.
        // Once u <= hi holds, the cast of u to int64 fits.
        if (hi < 0 || u > std::uint64_t(hi) || std::int64_t(u) < lo) throw outside();
        return std::int64_t(u);
    }
    if (v.is_number_integer()) {
        std::int64_t i = v.get<std::int64_t>();
        if (i < lo || i > hi) throw outside();
        return i;
    }
    double d = v.get<double>();
    if (!(d >= double(lo) && d <= double(hi))) throw outside();
    // 3.0 is accepted as 3, while 3.5 is refused.
    if (d != std::floor(d)) throw BadArgument(std::string("\"") + key + "\" must be a whole number");
    return std::int64_t(d);
}

std::int64_t Automation::Int(const nlohmann::json& c, const char* key, std::int64_t lo, std::int64_t hi,
                             std::int64_t fallback) {
    // The fallback is returned without a range check. A key that is present but wrong, even null,
    // still throws.
    return c.contains(key) ? Int(c, key, lo, hi) : fallback;
}

double Automation::Number(const nlohmann::json& c, const char* key, double lo, double hi) {
    double d = Field(c, key).get<double>();
    // Written as a negated "inside" so that a NaN, which fails every comparison, is refused too.
    if (!(d >= lo && d <= hi)) throw BadArgument(Range(key, lo, hi));
    return d;
}

void Automation::Run(int fd, std::ostream& out, const std::function<bool()>& stop) {
    std::string buffer;
    char chunk[4096];
    bool eof = false;
    while (!mQuit && !(stop && stop())) {
        size_t nl = buffer.find('\n');
        if (nl == std::string::npos && !eof) {
            pollfd p{fd, POLLIN, 0};
            // Waits at most 100 ms, so `stop` is asked again about ten times a second even when no
            // input comes.
            int ready = ::poll(&p, 1, 100);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0)
                eof = true;
            else
                buffer.append(chunk, size_t(n));
            continue;
        }
        if (nl == std::string::npos) {  // end of input: a last line without its newline still counts
            if (buffer.empty()) break;
            nl = buffer.size();
        }
        // One line per pass: when a read brings several, the rest stay in `buffer` and are handled
        // before the next poll.
        std::string line = buffer.substr(0, nl);
        // Takes the newline as well, if there is one. For a final "abcd" without it, nl is 4 and
        // min(4, 5) removes exactly what is left.
        buffer.erase(0, std::min(buffer.size(), nl + 1));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Flushed each time, since the other side may be waiting for this answer before it sends
        // more.
        out << HandleLine(line) << '\n' << std::flush;
    }
}

// Has no `stop`: getline blocks until a line or the end of input, so only "quit" or the end of the
// stream finishes it.
void Automation::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!mQuit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << HandleLine(line) << '\n' << std::flush;
    }
}

}  // namespace tu
