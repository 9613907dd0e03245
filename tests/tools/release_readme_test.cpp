// The players' README.txt of a release explains every message the patcher can show.
// The messages are read from the patcher's sources, so a message added or changed there
// fails this test until the README's template explains it too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct token {
    enum kind { identifier, text, punctuation } kind;
    std::string value;  // a text literal's value, escapes resolved, neighbours joined
};

// The tokens of a C++ source, as far as finding texts and the names they are given needs:
// comments and character literals are skipped, adjacent text literals joined.
std::vector<token> tokens_of(const std::string& source) {
    std::vector<token> found;
    size_t i = 0, n = source.size();
    while (i < n) {
        char c = source[i];
        if (isspace(static_cast<unsigned char>(c))) {
            i++;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) i = n;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            i = i == std::string::npos ? n : i + 2;
        } else if (c == '"' || c == '\'') {
            std::string value;
            for (i++; i < n && source[i] != c; i++) {
                char next = source[i];
                if (next == '\\' && i + 1 < n) {
                    char escaped = source[++i];
                    next = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
                }
                value += next;
            }
            i++;
            if (c == '\'') continue;
            if (!found.empty() && found.back().kind == token::text) {
                found.back().value += value;
            } else {
                found.push_back({token::text, value});
            }
        } else if (isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < n && (isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_')) i++;
            found.push_back({token::identifier, source.substr(start, i - start)});
        } else {
            found.push_back({token::punctuation, std::string(1, c)});
            i++;
        }
    }
    return found;
}

// The texts that reach the user: what the sources pass to a string's assign (the patch
// job's message) or as the message of showResult (the message window), given directly
// or through the name of a text defined in the same file.
std::set<std::string> messages_in(const std::string& source) {
    std::vector<token> tokens = tokens_of(source);
    std::map<std::string, std::string> named;  // name[] = "text" and name = "text"
    for (size_t i = 0; i + 2 < tokens.size(); i++) {
        if (tokens[i].kind != token::identifier) continue;
        size_t at = i + 1;
        if (tokens[at].value == "[" && at + 1 < tokens.size() && tokens[at + 1].value == "]") at += 2;
        if (at + 1 < tokens.size() && tokens[at].value == "=" && tokens[at + 1].kind == token::text) {
            named[tokens[i].value] = tokens[at + 1].value;
        }
    }
    std::set<std::string> found;
    for (size_t i = 0; i + 1 < tokens.size(); i++) {
        bool assign = tokens[i].value == "assign", show = tokens[i].value == "showResult";
        if (tokens[i].kind != token::identifier || (!assign && !show) || tokens[i + 1].value != "(") continue;
        // The arguments, split at the commas outside any inner parentheses.
        std::vector<std::vector<token>> arguments(1);
        int depth = 0;
        for (size_t j = i + 2; j < tokens.size(); j++) {
            const token& t = tokens[j];
            if (t.kind == token::punctuation && t.value == ")" && depth == 0) break;
            if (t.kind == token::punctuation && (t.value == "(" || t.value == ")"))
                depth += t.value == "(" ? 1 : -1;
            if (t.kind == token::punctuation && t.value == "," && depth == 0) {
                arguments.emplace_back();
            } else {
                arguments.back().push_back(t);
            }
        }
        // Every text in the argument counts, so that a choice between two is seen too.
        for (const token& t : assign ? arguments.front() : arguments.back()) {
            if (t.kind == token::text) found.insert(t.value);
            auto text = named.find(t.value);
            if (t.kind == token::identifier && text != named.end()) found.insert(text->second);
        }
    }
    return found;
}

// Runs of spaces and line ends as one space, so that the README may wrap and indent.
std::string flowed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Where the quoted message ends in text, or npos when text does not quote it. A message
// says {file} where a file's name goes, {size} where the ROM's size goes and {error}
// where the browser's words for an error go; the README may give any text there.
size_t quoted_in(const std::string& text, const std::string& quoted) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t file = quoted.find("{file}", start), size = quoted.find("{size}", start);
        size_t at = std::min({file, size, quoted.find("{error}", start)});
        parts.push_back(quoted.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = quoted.find('}', at) + 1;
    }
    for (size_t from = text.find(parts[0]); from != std::string::npos; from = text.find(parts[0], from + 1)) {
        size_t end = from + parts[0].size();
        for (size_t i = 1; i < parts.size() && end != std::string::npos; i++) {
            size_t next = text.find(parts[i], end + 1);
            bool name = next != std::string::npos && text.find('"', end) >= next;
            end = name ? next + parts[i].size() : std::string::npos;
        }
        if (end != std::string::npos) return end;
    }
    return std::string::npos;
}

// The texts of a script named ...Message: the page's script words only the failures that
// the page's module cannot (it may not run at all), each in one such text.
std::set<std::string> script_messages_in(const std::string& source) {
    std::vector<token> tokens = tokens_of(source);
    const std::string suffix = "Message";
    std::set<std::string> found;
    for (size_t i = 0; i + 2 < tokens.size(); i++) {
        const std::string& name = tokens[i].value;
        if (tokens[i].kind == token::identifier && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            tokens[i + 1].value == "=" && tokens[i + 2].kind == token::text) {
            found.insert(tokens[i + 2].value);
        }
    }
    return found;
}

// The messages of the program and of zarvona-ups (app/, job/) and of the web page (web/,
// and its script).
std::set<std::string> patcher_messages() {
    std::set<std::string> all;
    for (const char* folder : {"app", "job", "web"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(ZARVONA_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".cpp") continue;
            for (const std::string& message : messages_in(read_text(entry.path()))) all.insert(message);
        }
    }
    for (const std::string& message :
         script_messages_in(read_text(fs::path(ZARVONA_SOURCE_DIR) / "web/page/patcher.js")))
        all.insert(message);
    return all;
}

}  // namespace

TEST(ReleaseReadme, FindsTheMessagesInSources) {
    const std::string source = R"(
        const char plainMessage[] = "One line.";
        const char joinedMessage[] =
            "First line,\n"  // a comment with "a text" in it
            "second line.";
        const char* const pointerMessage = "Through a pointer.";
        const char unused[] = "Never shown.";
        /* message.assign("in a comment"); */
        void f(core::string& message, bool ok) {
            message.assign(ok ? plainMessage : joinedMessage);
            message.assign(joinedMessage);
            message.assign("Written \"in place\".");
            window.showResult(false, pointerMessage);
            window.showResult(ok, text.data());
            bytes.assign(begin(list), end(list));
            char quote = '"';
        }
    )";
    EXPECT_EQ(messages_in(source), (std::set<std::string>{"One line.", "First line,\nsecond line.",
                                                          "Written \"in place\".", "Through a pointer."}));
}

TEST(ReleaseReadme, FindsTheMessagesOfTheScript) {
    const std::string source = R"(
        const firstMessage = "First.\nLine.";
        let secondMessage = "Second.";
        const other = "Not a message.";
        // const commentedMessage = "In a comment.";
        show(noMessage);
    )";
    EXPECT_EQ(script_messages_in(source), (std::set<std::string>{"First.\nLine.", "Second."}));
}

TEST(ReleaseReadme, ExplainsEveryMessageOfThePatcher) {
    std::set<std::string> messages = patcher_messages();
    // The finder still sees the patcher's messages: the patch job's and the one of the
    // program's start.
    EXPECT_GE(messages.size(), 9u);
    EXPECT_EQ(messages.count("Boing! Patching successful!\nPlease press OK to exit."), 1u);
    EXPECT_EQ(messages.count("Error: ZARVONA patch file (zarvona.ups) not found!\nPlease re-download."), 1u);
    // And the web page's, its script's own too.
    EXPECT_EQ(messages.count("Unable to read the ROM file.\nPlease choose it again."), 1u);
    EXPECT_EQ(messages.count("Error: this page is damaged.\nPlease download zarvona-patcher.html again."),
              1u);

    std::string readme = read_text(fs::path(ZARVONA_SOURCE_DIR) / "tools/release/README.txt.in");
    size_t section = readme.find("WHAT THE MESSAGES MEAN");
    ASSERT_NE(section, std::string::npos);
    std::string explained = flowed(readme.substr(section));
    for (const std::string& message : messages) {
        // Quoted whole, as the message window shows it, and followed by its explanation.
        size_t end = quoted_in(explained, "\"" + flowed(message) + "\"");
        EXPECT_NE(end, std::string::npos) << "README.txt.in does not explain the message:\n" << message;
        if (end == std::string::npos) continue;
        std::string after = explained.substr(end, 40);
        EXPECT_FALSE(after.empty() || after[1] == '"') << "no explanation after:\n" << message;
    }
}

TEST(ReleaseReadme, AFileNameOrASizeInAMessageStandsForAnyText) {
    const std::string readme = "\"Saved as ZARVONA (Japan).gba beside it.\" Explained.";
    EXPECT_EQ(quoted_in(readme, "\"Saved as {file} beside it.\""), readme.size() - 11);
    EXPECT_EQ(quoted_in(readme, "\"Saved as ZARVONA (Japan).gba beside it.\""), readme.size() - 11);
    EXPECT_EQ(quoted_in(readme, "\"Saved as {file} beside them.\""), std::string::npos);
    EXPECT_EQ(quoted_in("\"It is 32MB in size.\" Explained.", "\"It is {size} in size.\""), 21u);
    // The name is never empty, and never runs past a quote.
    EXPECT_EQ(quoted_in("\"Saved as  beside it.\"", "\"Saved as {file} beside it.\""), std::string::npos);
    EXPECT_EQ(quoted_in("\"Saved as \"x\" beside it.\"", "\"Saved as {file} beside it.\""),
              std::string::npos);
}
