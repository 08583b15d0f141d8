// The lines of an OpenGL driver's compile log, read in the forms drivers write them.
#include "DriverLog.h"


namespace {

// A reader of one log line, from the front: each step consumes what it matches.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest(text) {}

    bool Take(std::string_view expected)
    {
        if (rest.substr(0, expected.size()) != expected)
            return false;
        rest.remove_prefix(expected.size());
        return true;
    }

    // A decimal number of at most nine digits, so that it fits any long.
    bool TakeNumber(long& number)
    {
        std::size_t digits = 0;
        number = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            if (digits == 9)
                return false;
            number = number * 10 + (rest[digits] - '0');
            ++digits;
        }
        rest.remove_prefix(digits);
        return digits > 0;
    }

    std::string_view Rest() const { return rest; }

private:
    std::string_view rest;
};

// "error", "warning" and their kin at the front of a message: the severity, which the
// cursor moves past with the colon and space that follow it.
std::optional<Severity> TakeSeverityWord(Cursor& cursor)
{
    for (const char* word : {"error: ", "preprocessor error: "}) {
        if (cursor.Take(word))
            return Severity::kError;
    }
    for (const char* word : {"warning: ", "preprocessor warning: "}) {
        if (cursor.Take(word))
            return Severity::kWarning;
    }
    return std::nullopt;
}

// Mesa: "S:L(C): error: M".
std::optional<LogEntry> ReadMesa(std::string_view text)
{
    Cursor cursor(text);
    long source = 0;
    LogEntry entry;
    if (!cursor.TakeNumber(source) || !cursor.Take(":") || !cursor.TakeNumber(entry.line) || !cursor.Take("(") ||
        !cursor.TakeNumber(entry.column) || !cursor.Take("): "))
        return std::nullopt;
    entry.severity = TakeSeverityWord(cursor);
    entry.message = std::string(cursor.Rest());
    return entry;
}

// NVIDIA: "S(L) : error C1008: M", the code kept in the message.
std::optional<LogEntry> ReadNvidia(std::string_view text)
{
    Cursor cursor(text);
    long source = 0;
    LogEntry entry;
    if (!cursor.TakeNumber(source) || !cursor.Take("(") || !cursor.TakeNumber(entry.line) || !cursor.Take(") : "))
        return std::nullopt;
    if (cursor.Take("error "))
        entry.severity = Severity::kError;
    else if (cursor.Take("warning "))
        entry.severity = Severity::kWarning;
    entry.message = std::string(cursor.Rest());
    return entry;
}

// ANGLE and the others: "ERROR: S:L: M", AMD's "error(#143) M" among them.
std::optional<LogEntry> ReadAngle(std::string_view text)
{
    Cursor cursor(text);
    LogEntry entry;
    if (cursor.Take("ERROR: "))
        entry.severity = Severity::kError;
    else if (cursor.Take("WARNING: "))
        entry.severity = Severity::kWarning;
    else
        return std::nullopt;
    long source = 0;
    if (!cursor.TakeNumber(source) || !cursor.Take(":") || !cursor.TakeNumber(entry.line) || !cursor.Take(": "))
        return std::nullopt;
    entry.message = std::string(cursor.Rest());
    return entry;
}

}  // namespace

std::optional<LogEntry> ReadLogLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    for (const auto read : {ReadMesa, ReadNvidia, ReadAngle}) {
        if (std::optional<LogEntry> entry = read(line))
            return entry;
    }
    return std::nullopt;
}

long FileLineOf(long n, long firstLine, long lineCount)
{
    if (n < 1)
        return firstLine - 1;
    if (n > lineCount)
        return lineCount > 0 ? firstLine + lineCount - 1 : firstLine - 1;
    return firstLine + n - 1;
}
