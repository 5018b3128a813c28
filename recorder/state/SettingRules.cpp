/*
 * Checks and normalizes stored setting texts before they reach the recorder's state. assign() runs
 * a key's check first and converts the text it returns, so a check can repair a value as well as
 * refuse it. The functions share no state, and the numeric ones parse and then print again,
 * leaving one spelling per value.
 */
#include "SettingRules.h"

#include "SettingsStore.h"

#include <algorithm>
#include <initializer_list>

namespace sonvale {

QString withoutForbiddenNameCharacters(const QString& text) {
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    QString name = text;
    for (const QChar c : kForbidden)
        name.remove(c);
    return name;
}

// Separators and control characters go before the leading dots: in "/../a:b" the dot scan would
// otherwise stop at the slash. Here the text becomes "..ab", then "ab".
std::optional<QString> safeBaseName(const QString& text) {
    QString name = withoutForbiddenNameCharacters(text);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // Without separators a name cannot leave the folder; without leading dots it cannot be
    // "..", nor a hidden file the user would not find.
    qsizetype start = 0;
    while (start < name.size() && (name[start] == u' ' || name[start] == u'.'))
        ++start;
    name.remove(0, start);
    // A blank name stays blank: the record button puts the default in and says so. A name
    // that was nothing but what is removed here gets the default.
    if (name.isEmpty() && !text.trimmed().isEmpty())
        return std::nullopt;
    return name;
}

// Only the text is examined, not the disk; "/music" becomes "/music/" and "/" stays as it is.
std::optional<QString> absoluteFolder(const QString& text) {
    if (!text.startsWith(u'/'))
        return std::nullopt;
    return text.endsWith(u'/') ? text : text + u'/';
}

std::optional<QString> absolutePath(const QString& text) {
    if (!text.startsWith(u'/'))
        return std::nullopt;
    return text;
}

std::optional<QString> notBlank(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> amOrPm(const QString& text) {
    if (text != QLatin1String("AM") && text != QLatin1String("PM"))
        return std::nullopt;
    return text;
}

// " 07 " gives "7"; "0" and "13" give nullopt.
std::optional<QString> twelveHour(const QString& text) {
    const auto hour = parseInt(text);
    if (!hour || *hour < 1 || *hour > 12)
        return std::nullopt;
    return QString::number(*hour);
}

// Any non-zero number counts as true, so "2" and "True" both become "-1", which fits the key's
// -1..0 range.
std::optional<QString> booleanNumber(const QString& text) {
    const auto value = parseBool(text);
    if (!value)
        return std::nullopt;
    return *value ? QStringLiteral("-1") : QStringLiteral("0");
}

namespace {

// Values off the list are refused, not rounded to a neighbour; text that overflows an int fails
// the conversion.
std::optional<QString> oneOf(const QString& text, std::initializer_list<int> values) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || std::find(values.begin(), values.end(), value) == values.end())
        return std::nullopt;
    return QString::number(value);
}

} // namespace

// The FLACrate key uses this list too, so a change here affects both formats.
std::optional<QString> wavSampleRate(const QString& text) {
    return oneOf(text, {48000, 44100, 22050, 11025, 8000});
}

std::optional<QString> wavSampleBits(const QString& text) {
    return oneOf(text, {16, 8});
}

std::optional<QString> vorbisQuality(const QString& text) {
    return oneOf(text, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000});
}

std::optional<QString> flacSampleBits(const QString& text) {
    return oneOf(text, {16, 24});
}

std::optional<QString> opusBitrate(const QString& text) {
    return oneOf(text, {256000, 192000, 160000, 128000, 96000, 64000, 48000, 32000, 24000, 16000});
}

} // namespace sonvale
