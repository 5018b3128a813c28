/*
 * Keeps properties in two members that change together: a list of names in the order written and a
 * map from lower-case name to value. Writing a default takes the entry out of both, so a later
 * read falls back to the reader's default. toText walks the list and encodes one value per line;
 * fromText splits the lines and decodes them, telling the type by prefix or form, since no type
 * name is stored.
 */
#include "tamlet/PropertyBag.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace tamlet {

// Defined outside the class so that its virtual table is placed in the library.
PropertyBag::~PropertyBag() = default;

QVariant MemoryPropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    return m_values.value(name.toLower(), defaultValue);
}

void MemoryPropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                      const QVariant& defaultValue) {
    const QString key = name.toLower();
    if (value == defaultValue) {
        m_values.remove(key);
        m_order.removeIf([&](const QString& k) { return k.toLower() == key; });
        return;
    }
    // A rewritten key keeps its first place and spelling: "Min" and then "MIN" is listed once, as
    // "Min".
    if (!m_values.contains(key))
        m_order << name;
    m_values.insert(key, value);
}

bool MemoryPropertyBag::contains(const QString& name) const {
    return m_values.contains(name.toLower());
}

QStringList MemoryPropertyBag::keys() const {
    return m_order;
}

namespace {

QString encode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QImage: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        value.value<QImage>().save(&buffer, "PNG");
        return QStringLiteral("png:") + QString::fromLatin1(png.toBase64());
    }
    case QMetaType::QColor:
        return QStringLiteral("colour:") + value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QVariant decode(const QString& text) {
    if (text.startsWith(QLatin1String("png:"))) {
        QImage image;
        image.loadFromData(QByteArray::fromBase64(text.mid(4).toLatin1()), "PNG");
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    if (text.startsWith(QLatin1String("colour:")))
        return QColor::fromString(text.mid(7));
    if (text == QLatin1String("True") || text == QLatin1String("False"))
        return text == QLatin1String("True");
    bool ok = false;
    const int number = text.toInt(&ok);
    // A number too large for an int stays text: "12" becomes 12, "3000000000" a string.
    return ok ? QVariant(number) : QVariant(text);
}

} // namespace

QString MemoryPropertyBag::toText() const {
    QString text;
    for (const QString& key : m_order)
        text += key + QLatin1Char('=') + encode(m_values.value(key.toLower())) + QLatin1Char('\n');
    return text;
}

MemoryPropertyBag MemoryPropertyBag::fromText(const QString& text) {
    MemoryPropertyBag bag;
    const auto lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // The cut is at the first '=', so the '=' padding of base64 stays in the value.
        const auto at = line.indexOf(QLatin1Char('='));
        // Passes over a line with no '=' (-1) or with an empty key (0).
        if (at <= 0)
            continue;
        const QString key = line.left(at);
        bag.m_order << key;
        bag.m_values.insert(key.toLower(), decode(line.mid(at + 1)));
    }
    return bag;
}

} // namespace tamlet
