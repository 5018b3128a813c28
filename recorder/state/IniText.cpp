#include "IniText.h"

#include <QIODevice>
#include <QStringDecoder>

#include <optional>

namespace sonvale::ini {

namespace {

// The one-letter escapes both directions share.
struct Escape {
    char letter;
    char16_t character;
};
constexpr Escape kEscapes[] = {{'a', u'\a'},  {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},
                               {'r', u'\r'},  {'t', u'\t'}, {'v', u'\v'}, {'"', u'"'},
                               {'\'', u'\''}, {'?', u'?'},  {'\\', u'\\'}};

constexpr char kHexDigits[] = "0123456789ABCDEF";
const QString kGeneral = QStringLiteral("General");

// Gives -1 for a character that is no digit and also for one too large for the base: '9' has the
// value 9, which is not below 8, so in base 8 it is refused.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for any other character.
QString decodeName(QByteArrayView raw) {
    QString name;
    // Plain bytes collect here and are converted together, because one UTF-8 character may take
    // several bytes.
    QByteArray run;
    const auto flush = [&] {
        name += QString::fromUtf8(run);
        run.clear();
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            run += '/';
            continue;
        }
        const bool wide = c == '%' && i + 1 < raw.size() && raw[i + 1] == 'U';
        const qsizetype digits = wide ? 4 : 2;
        const qsizetype start = i + (wide ? 2 : 1);
        // A "%" with too few characters after it stands for itself: in "a%4" two digits would have
        // to end at 4, past the size of 3.
        if (c != '%' || start + digits > raw.size()) {
            run += c;
            continue;
        }
        char16_t code = 0;
        bool valid = true;
        for (qsizetype d = 0; d < digits && valid; ++d) {
            const int value = digitValue(raw[start + d], 16);
            valid = value >= 0;
            code = static_cast<char16_t>(code * 16 + value);
        }
        // Only the "%" is taken literally here; the characters after it are then read in the usual
        // way, so "%zz" stays "%zz".
        if (!valid) {
            run += c;
            continue;
        }
        // The bytes collected so far come before this character, so they are converted first.
        // Afterwards i rests on the last digit and the loop steps past it: for "%20" at index 0,
        // start is 1 and i becomes 2.
        flush();
        name += QChar(code);
        i = start + digits - 1;
    }
    flush();
    return name;
}

// A value as QSettings writes it; nullopt when the text cannot be read (an unclosed quote, an
// unknown escape, a backslash at the end of the line).
std::optional<QString> decodeValue(QByteArrayView raw) {
    QString value;
    QByteArray run;
    const auto flush = [&] {
        value += QString::fromUtf8(run);
        run.clear();
    };
    qsizetype kept = 0; // quoted text and escapes keep their blanks; the rest is trimmed
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < raw.size() && isBlank(raw[i]))
            ++i;
    };
    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        // Quoted and bare parts may follow each other and are joined. Blanks after a closing quote
        // are dropped, so "a" in quotes, a blank and a bare b give "ab".
        if (c == '"') {
            flush();
            quoted = !quoted;
            ++i;
            if (!quoted) {
                kept = value.size();
                skipBlanks();
            }
        } else if (c == ';' && !quoted) {
            break; // the rest of the line is a comment
        } else if (c != '\\') {
            run += c;
            ++i;
        } else {
            if (i + 1 >= raw.size())
                return std::nullopt;
            flush();
            const char letter = raw[i + 1];
            i += 2;
            bool known = false;
            for (const Escape& escape : kEscapes) {
                if (escape.letter == letter) {
                    value += QChar(escape.character);
                    known = true;
                }
            }
            if (!known) {
                // Whatever is not in the table must be a number: hexadecimal after "x", octal
                // otherwise.
                const int base = letter == 'x' ? 16 : 8;
                if (base == 8 && digitValue(letter, 8) < 0)
                    return std::nullopt;
                if (base == 8)
                    --i; // the letter is the first octal digit
                const qsizetype start = i;
                char16_t code = 0;
                // Takes digits for as long as they follow and keeps the low 16 bits. "\101" gives
                // 1, 8, then 65, which is "A"; "\x41g" gives "A" followed by a plain "g".
                for (int digit; i < raw.size() && (digit = digitValue(raw[i], base)) >= 0; ++i)
                    code = static_cast<char16_t>(code * base + digit);
                // Reached by "\x" without a digit after it; an octal escape has already shown its
                // first digit above.
                if (i == start)
                    return std::nullopt;
                value += QChar(code);
            }
            kept = value.size();
        }
    }
    if (quoted)
        return std::nullopt;
    flush();
    qsizetype end = value.size();
    // Stops at kept, so a blank inside quotes or from an escape survives while bare blanks at the
    // end of the line go.
    while (end > kept && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    value.truncate(end);
    return value;
}

// The text of a value QSettings marked with "@": a doubled "@" stands for one, and it wraps
// texts holding NUL characters (and byte arrays) in @String(...) (@ByteArray(...)).
QString plainText(const QString& value) {
    if (value.startsWith(QLatin1String("@@")))
        return value.mid(1);
    for (const QLatin1String wrapper : {QLatin1String("@String("), QLatin1String("@ByteArray(")}) {
        // For "@String(ab)", 11 characters with a wrapper of 8, this takes 11 - 8 - 1 = 2
        // characters from index 8: "ab".
        if (value.startsWith(wrapper) && value.endsWith(u')'))
            return value.mid(wrapper.size(), value.size() - wrapper.size() - 1);
    }
    return value;
}

void appendName(QByteArray& out, const QString& name) {
    // Mirrors decodeName. U+00E4 fits into two digits and becomes "%E4", while U+20AC needs four
    // and becomes "%U20AC"; a "/" becomes a backslash.
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c / 16];
            out += kHexDigits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(c >> shift) & 0xF];
        }
    }
}

void appendValue(QByteArray& out, QString value) {
    if (value.startsWith(u'@'))
        value.prepend(u'@'); // a single "@" would announce a typed value
    // Marks where this value begins in the shared output, so that quotes can still be put around
    // it at the end.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // After a numeric escape a following hex digit would extend it, so it is escaped too.
    bool escapeHexDigit = false;
    QString run;
    const auto flush = [&] {
        out += run.toUtf8();
        run.clear();
    };
    for (const QChar qc : value) {
        const char16_t c = qc.unicode();
        // A bare ";" would be read back as the start of a comment, cutting the value short.
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        // U+0001 followed by "A" is written "\x1\x41"; as "\x1A" it would be read back as the
        // single character U+001A. The flag stays set, since the new escape ends in a digit too.
        if (escapeHexDigit && c < 0x80 && digitValue(static_cast<char>(c), 16) >= 0) {
            flush();
            out += "\\x";
            out += QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        const Escape* named = nullptr;
        for (const Escape& escape : kEscapes) {
            // The single quote and the question mark are understood as escapes when read but
            // written bare, as they have no special meaning to decodeValue.
            if (escape.character == c && escape.letter != '\'' && escape.letter != '?')
                named = &escape;
        }
        if (named) {
            flush();
            out += '\\';
            out += named->letter;
        } else if (c < 0x20) {
            flush();
            out += "\\x";
            out += QByteArray::number(c, 16);
            escapeHexDigit = true;
        } else {
            run += qc;
        }
    }
    flush();
    // decodeValue trims bare blanks at both ends, so a value with a space there needs quotes. Tabs
    // need no test, having been written as "\t". The size check keeps an empty value from being
    // indexed.
    if (needsQuotes ||
        (out.size() > start && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// The map is replaced only after the data has passed isText; on failure it is left untouched and
// QSettings is told that the read failed.
bool readFile(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray data = device.readAll();
    if (!isText(data))
        return false;
    map = parse(data).values;
    return true;
}

bool writeFile(QIODevice& device, const QSettings::SettingsMap& map) {
    const QByteArray text = write(map);
    // A short write counts as a failure, as does an error.
    return device.write(text) == text.size();
}

} // namespace

bool isText(const QByteArray& data) {
    // NUL is valid UTF-8, so the decoder below would not object to it.
    if (data.contains('\0'))
        return false;
    // Stateless, so a character cut off at the end of the data counts as an error instead of
    // waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when its result is turned into a string, so the string must be
    // made for hasError() to mean anything.
    [[maybe_unused]] const QString text = decoder.decode(data);
    return !decoder.hasError();
}

Parsed parse(const QByteArray& data) {
    Parsed parsed;
    QString section;
    // Editors on some systems begin a UTF-8 file with a byte-order mark; it is no part of the
    // first line.
    qsizetype pos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int number = 1; pos < data.size(); ++number) {
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        const QByteArrayView line = trimmed(QByteArrayView(data).sliced(pos, end - pos));
        // "\r\n" ends one line, not two.
        pos = end + (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);

        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']')) {
                parsed.ignoredLines << number; // the keys below stay in the section above
                continue;
            }
            const QByteArrayView name = trimmed(line.sliced(1, line.size() - 2));
            section = decodeName(name);
            if (section.compare(kGeneral, Qt::CaseInsensitive) == 0)
                section.clear(); // the keys without a section
            else if (name.compare("%General", Qt::CaseInsensitive) == 0)
                section = kGeneral; // a section that is really called so
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        const QString key = equals > 0 ? decodeName(trimmed(line.first(equals))) : QString();
        const auto value = equals > 0 ? decodeValue(line.sliced(equals + 1)) : std::nullopt;
        if (key.isEmpty() || !value) {
            parsed.ignoredLines << number;
            continue;
        }
        if (*value == QLatin1String("@Invalid()"))
            continue; // QSettings' mark of a value that holds nothing
        parsed.values.insert(section.isEmpty() ? key : section + u'/' + key, plainText(*value));
    }
    return parsed;
}

QByteArray write(const QSettings::SettingsMap& values) {
    QByteArray out;
    QString currentSection;
    bool first = true;
    // Keys without a section come first in a sorted map only if no section sorts before
    // them, so write them in a pass of their own.
    for (const bool rootPass : {true, false}) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const qsizetype slash = it.key().indexOf(u'/');
            if ((slash < 0) != rootPass)
                continue;
            const QString section = slash < 0 ? kGeneral : it.key().left(slash);
            // The map is sorted, so the keys of one section stand together and each section gets
            // one heading. The test of first makes sure a heading is written even when the first
            // section's name is empty.
            if (first || section != currentSection) {
                if (!first)
                    out += '\n';
                out += '[';
                if (!rootPass && section.compare(kGeneral, Qt::CaseInsensitive) == 0)
                    out += '%'; // a group of that name, not the keys without one
                appendName(out, section);
                out += "]\n";
                currentSection = section;
                first = false;
            }
            // Only the first "/" separates section and key: "a/b/c" goes under "[a]" as "b\c".
            // Without a slash the index is -1 and the whole key is taken.
            appendName(out, it.key().mid(slash + 1));
            out += '=';
            appendValue(out, it.value().toString());
            out += '\n';
        }
    }
    return out;
}

QSettings::Format tolerantIniFormat() {
    // Each registerFormat call adds another format, so the static makes it happen once and later
    // calls get the same value.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readFile, writeFile);
    return format;
}

} // namespace sonvale::ini
