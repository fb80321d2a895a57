/*
 * Parses the text form of a dialog into a DialogTemplate and converts dialog units to pixels.
 * ParseDialogTemplate takes the text line by line: SplitLine cuts a line into tokens, then
 * ParseLine chooses by the first word between the header lines and a control. The helpers return
 * false on malformed input, and the first such line ends the parse. Controls are appended in the
 * order read, which FindControl's indices rely on.
 */
#include "dialog/DialogTemplate.h"

#include <charconv>
#include <sstream>

namespace {

struct KindName {
    const char* word;
    ControlKind kind;
};

const KindName kindNames[] = {
    {"DEFPUSHBUTTON", ControlKind::DefPushButton},
    {"PUSHBUTTON", ControlKind::PushButton},
    {"COMBOBOX", ControlKind::ComboBox},
    {"AUTOCHECKBOX", ControlKind::AutoCheckBox},
    {"LTEXT", ControlKind::LeftText},
    {"CTEXT", ControlKind::CentredText},
    {"GROUPBOX", ControlKind::GroupBox},
};

struct Token {
    std::string text;
    bool quoted;
};

// Words and double-quoted texts; a quoted text keeps its spaces as written.
bool SplitLine(const std::string& line, std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            tokens.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            // The character at i is neither blank nor quote, so a word holds at least one
            // character. ParseDialogTemplate relies on this when it reads text[0] of an unquoted
            // token.
            const size_t end = line.find_first_of(" \t\r\"", i);
            const size_t stop = end == std::string::npos ? line.size() : end;
            tokens.push_back({line.substr(i, stop - i), false});
            i = stop;
        }
    }
    return true;
}

bool ToNumber(const Token& token, int32_t& value) {
    if (token.quoted)
        return false;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    const auto [end, code] = std::from_chars(first, last, value);
    // The whole token must be used up: "12" and "-3" pass, "12a" and "+3" do not.
    return code == std::errc() && end == last;
}

// Reads consecutive tokens into the targets in order. A failure part way leaves the earlier
// targets already written.
bool Numbers(const std::vector<Token>& tokens, size_t from, std::initializer_list<int32_t*> out) {
    if (tokens.size() < from + out.size())
        return false;
    size_t i = from;
    for (int32_t* value : out)
        if (!ToNumber(tokens[i++], *value))
            return false;
    return true;
}

bool KindOf(const std::string& word, ControlKind& kind) {
    for (const KindName& name : kindNames)
        if (word == name.word) {
            kind = name.kind;
            return true;
        }
    return false;
}

bool ParseStyles(const std::vector<Token>& tokens, size_t from, DialogControl& control) {
    for (size_t i = from; i < tokens.size(); ++i) {
        const std::string& word = tokens[i].text;
        if (word == "TABSTOP")
            control.tabStop = true;
        else if (word == "GROUP")
            control.group = true;
        else if (word == "DROPDOWNLIST")
            control.dropDownList = true;
        else if (word == "VSCROLL")
            control.verticalScroll = true;
        else
            return false;
    }
    return true;
}

// KIND "text" id x y width height STYLE...
bool ParseControl(const std::vector<Token>& tokens, DialogControl& control) {
    // The size test comes before tokens[1] is read. Seven tokens are the least a control needs:
    // kind, text and five numbers, which puts the first style at index 7.
    if (!KindOf(tokens[0].text, control.kind) || tokens.size() < 7 || !tokens[1].quoted)
        return false;
    control.text = tokens[1].text;
    if (!Numbers(tokens, 2, {&control.id, &control.x, &control.y, &control.width, &control.height}))
        return false;
    return ParseStyles(tokens, 7, control);
}

bool ParseLine(const std::vector<Token>& tokens, DialogTemplate& result) {
    const std::string& word = tokens[0].text;
    if (word == "DIALOG")
        return tokens.size() == 6 &&
               Numbers(tokens, 1,
                       {&result.resourceId, &result.x, &result.y, &result.width, &result.height});
    if (word == "CAPTION") {
        if (tokens.size() != 2 || !tokens[1].quoted)
            return false;
        result.caption = tokens[1].text;
        return true;
    }
    if (word == "FONT") {
        if (tokens.size() != 3 || !tokens[2].quoted || !ToNumber(tokens[1], result.fontPoints))
            return false;
        result.fontName = tokens[2].text;
        return true;
    }
    // Any other first word must be a control kind. The braces clear the flags, since ParseStyles
    // only ever sets them.
    DialogControl control{};
    if (!ParseControl(tokens, control))
        return false;
    control.group = control.group || result.controls.empty();
    result.controls.push_back(control);
    return true;
}

} // namespace

bool ParseDialogTemplate(const std::string& text, DialogTemplate& result, std::string& error) {
    // Starts from an empty template, so nothing survives from an earlier parse. After a failure
    // the result still holds what the lines before the bad one set.
    result = DialogTemplate{};
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::vector<Token> tokens;
        const bool split = SplitLine(line, tokens);
        // Blank lines and # comments are skipped but still counted, so the reported number matches
        // the text.
        if (split && (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')))
            continue;
        if (!split || tokens[0].quoted || !ParseLine(tokens, result)) {
            error = "line " + std::to_string(lineNumber) + ": " + line;
            return false;
        }
    }
    // Catches header lines that were absent, and also ones that gave a size of zero or less.
    if (result.width <= 0 || result.height <= 0 || result.fontPoints <= 0) {
        error = "no DIALOG or FONT line";
        return false;
    }
    return true;
}

const std::string& ConfigDialogTemplateText() {
    // The included file supplies the initialiser's expression. Being static, the text is built
    // once and the returned reference stays valid.
    static const std::string text =
#include "ConfigDialogTemplate.inc"
        ;
    return text;
}

// Halves the width per letter pair, rounding up at .5: a width of 338 gives 338 / 26 = 13, then
// (13 + 1) / 2 = 7 for an average of 6.5.
DialogBaseUnits BaseUnitsFromFont(int32_t alphabetWidth, int32_t fontHeight) {
    return {(alphabetWidth / 26 + 1) / 2, fontHeight};
}

// Adding half the divisor rounds non-negative values to nearest: 7 units at base 6 give (42 + 2) /
// 4 = 11.
int32_t DialogUnitsToPixelsX(int32_t units, DialogBaseUnits base) {
    return (units * base.x + 2) / 4;
}

// Same rounding with eighths: 14 units at base 13 give (182 + 4) / 8 = 23.
int32_t DialogUnitsToPixelsY(int32_t units, DialogBaseUnits base) {
    return (units * base.y + 4) / 8;
}

// With duplicate ids the first control in template order wins.
int32_t FindControl(const DialogTemplate& dialog, int32_t id) {
    for (size_t i = 0; i < dialog.controls.size(); ++i)
        if (dialog.controls[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}
