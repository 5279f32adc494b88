/*
 * Turns script text into a list of commands, or into a list of errors if a line is bad.
 * `loadScript` reads a file and passes its text to `parseScript`, which cuts it into lines, has
 * `splitWords` break each line into words and has `parseCommand` build a command from them.
 * `parseCommand` reports trouble as a string, empty for success, and `parseScript` adds the line
 * number. Commands are gathered aside and handed over only when no line failed, so the caller does
 * not get half a script.
 */
#include "platform/input/script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace kw {

namespace {

/// Splits a line into words; double quotes keep spaces inside a word. False on an open quote.
bool splitWords(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Tested after the blanks are skipped, so trailing blanks do not produce an empty word. A
        // `#` inside quotes never gets here and stays part of the name.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            // There is no escape for a quote inside a quoted word. A quote counts only at the
            // start of a word: `ab"c d"` gives the two words `ab"c` and `d"`, while `""` gives one
            // empty word.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            word.assign(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // `\r` ends a word because files are read in binary mode, where a CRLF line still
            // carries it. `#` ends one too, so `press fire#now` reads as `press fire`.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool toFloat(const std::string& word, float& out) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    // The whole word must be used up, so "1.5s" fails. `from_chars` accepts "inf" and "nan", and a
    // NaN would slip through the range checks in `parseCommand`, as each comparison with it is
    // false.
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool toInt(const std::string& word, int64_t& out) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out);
    // "2.5" stops at the dot and fails on `p == end`; a number too large for 64 bits fails on
    // `ec`.
    return ec == std::errc() && p == end;
}

std::string controlList() {
    std::string list;
    for (int i = 0; i < kControlCount; ++i) {
        if (i) list += ", ";
        list += controlName(Control(i));
    }
    return list;
}

/// Parses one line's words into a command; returns an empty string or what is wrong.
std::string parseCommand(const std::vector<std::string>& w, ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    // `w` must hold at least the verb; `parseScript` skips lines without words. `args` leaves the
    // verb out, so each branch has to check it before reading `w[1]` and beyond.
    const std::string& verb = w[0];
    const size_t args = w.size() - 1;
    auto usage = [&](const char* form) { return "'" + verb + "' is written: " + form; };
    // `i` counts within `w`, so 1 is the first argument.
    auto number = [&](size_t i, float& out) -> std::string {
        return toFloat(w[i], out) ? "" : "'" + w[i] + "' is not a number";
    };
    auto control = [&]() -> std::string {
        if (args != 1) return usage((verb + " CONTROL").c_str());
        auto found = controlByName(w[1]);
        if (!found) return "no control named '" + w[1] + "' (controls: " + controlList() + ")";
        c.control = *found;
        return "";
    };
    auto pair = [&](Vec2& v) -> std::string {
        // A bad x returns at once without looking at y, which keeps it to one error per line.
        if (auto e = number(1, v.x); !e.empty()) return e;
        return number(2, v.y);
    };
    auto unitPoint = [](const Vec2& v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };

    if (verb == "wait") {
        c.kind = Kind::Wait;
        if (args != 1) return usage("wait SECONDS");
        if (auto e = number(1, c.seconds); !e.empty()) return e;
        if (c.seconds < 0) return "a wait cannot be negative";
    } else if (verb == "frames") {
        c.kind = Kind::Frames;
        if (args != 1) return usage("frames N");
        if (!toInt(w[1], c.count) || c.count < 0) return "'" + w[1] + "' is not a whole number of frames";
    } else if (verb == "press" || verb == "hold" || verb == "release") {
        c.kind = verb == "press" ? Kind::Press : verb == "hold" ? Kind::Hold : Kind::Release;
        return control();
    } else if (verb == "stick" || verb == "look" || verb == "pointer") {
        c.kind = verb == "stick" ? Kind::Stick : verb == "look" ? Kind::Look : Kind::Pointer;
        if (args != 2) return usage((verb + (verb == "look" ? " DX DY" : " X Y")).c_str());
        if (auto e = pair(c.value); !e.empty()) return e;
        // Each axis is checked alone, so the corner `1 1` is accepted although its length is about
        // 1.41.
        if (c.kind == Kind::Stick && (std::abs(c.value.x) > 1 || std::abs(c.value.y) > 1))
            return "stick values run from -1 to 1";
        if (c.kind == Kind::Pointer && !unitPoint(c.value))
            return "pointer positions run from 0 to 1 (parts of the window)";
    } else if (verb == "click") {
        c.kind = Kind::Click;
        if (args != 0) return usage("click");
    } else if (verb == "tap") {
        c.kind = Kind::Tap;
        if (args != 1) return usage("tap NAME (quote a name with spaces)");
        c.name = w[1];
    } else if (verb == "touch") {
        c.kind = Kind::Touch;
        if (args != 4) return usage("touch down|move|up FINGER X Y");
        if (w[1] == "down")
            c.phase = ScriptCommand::Phase::Down;
        else if (w[1] == "move")
            c.phase = ScriptCommand::Phase::Move;
        else if (w[1] == "up")
            c.phase = ScriptCommand::Phase::Up;
        else
            return "a touch goes 'down', 'move' or 'up', not '" + w[1] + "'";
        // `count` carries the finger number here, not a number of frames.
        if (!toInt(w[2], c.count) || c.count < 0) return "'" + w[2] + "' is not a finger number";
        if (auto e = number(3, c.value.x); !e.empty()) return e;
        if (auto e = number(4, c.value.y); !e.empty()) return e;
        if (!unitPoint(c.value)) return "touch positions run from 0 to 1 (parts of the window)";
    } else if (verb == "waitfor") {
        c.kind = Kind::WaitFor;
        if (args < 1 || args > 2) return usage("waitfor NAME [SECONDS]");
        c.name = w[1];
        // Stands when no time is given; `waitfor Door 2.5` overwrites it with 2.5.
        c.seconds = 10.0f;
        if (args == 2) {
            if (auto e = number(2, c.seconds); !e.empty()) return e;
            if (c.seconds < 0) return "a wait cannot be negative";
        }
    } else if (verb == "screenshot") {
        c.kind = Kind::Screenshot;
        if (args != 1) return usage("screenshot FILE");
        c.name = w[1];
    } else if (verb == "quit") {
        c.kind = Kind::Quit;
        if (args != 0) return usage("quit");
    } else {
        return "unknown command '" + verb + "'";
    }
    return "";
}

}  // namespace

bool parseScript(std::string_view text, Script& out, std::vector<ScriptError>& errors) {
    // `source` is left alone, which lets `loadScript` set it before the call.
    out.commands.clear();
    errors.clear();
    std::vector<ScriptCommand> commands;
    std::vector<std::string> words;
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        // Tested before the words are split, so a binary file gets this hint and not an unknown
        // command.
        if (line.find('\0') != std::string_view::npos) {
            errors.push_back({lineNumber, "the line holds a NUL byte: is this a text file?"});
        } else if (!splitWords(line, words)) {
            errors.push_back({lineNumber, "a quoted name is not closed"});
        } else if (!words.empty()) {
            ScriptCommand c;
            c.line = lineNumber;
            if (std::string e = parseCommand(words, c); !e.empty())
                errors.push_back({lineNumber, std::move(e)});
            else
                commands.push_back(std::move(c));
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    // Tested only after the last line, so one run reports the bad lines together.
    if (!errors.empty()) return false;
    out.commands = std::move(commands);
    return true;
}

std::string formatScriptErrors(std::string_view source, const std::vector<ScriptError>& errors) {
    std::string text;
    for (const ScriptError& e : errors) {
        // The newline goes before each entry but the first, so the text does not end in one.
        if (!text.empty()) text += '\n';
        text += std::string(source) + ":" + std::to_string(e.line) + ": " + e.message;
    }
    return text;
}

bool loadScript(const std::filesystem::path& file, Script& out, std::string& message) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        message = file.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, but `str()` still gives an empty string, which
    // parses as a script without commands.
    text << in.rdbuf();
    std::vector<ScriptError> errors;
    out.source = file.string();
    if (!parseScript(text.str(), out, errors)) {
        message = formatScriptErrors(out.source, errors);
        return false;
    }
    return true;
}

}  // namespace kw
