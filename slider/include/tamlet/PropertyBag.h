#pragma once

#include "TamletExport.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace tamlet {

// Where a host keeps the design properties of a placed control: named values, each read and
// written with a default. Keys are matched without regard to letter case.
class TAMLET_EXPORT PropertyBag {
public:
    virtual ~PropertyBag();
    // The stored value, or defaultValue when the key is missing.
    virtual QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const = 0;
    // Stores the value; a value equal to its default is not stored (an existing entry goes).
    virtual void WriteProperty(const QString& name, const QVariant& value,
                               const QVariant& defaultValue) = 0;
};

// A bag held in memory, with a text form a window description can keep: one "key=value"
// line per entry; pictures are PNG data in base64, so they come back pixel for pixel.
class TAMLET_EXPORT MemoryPropertyBag final : public PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const override;
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue) override;

    bool contains(const QString& name) const;
    QStringList keys() const; // in the order written
    QString toText() const;
    static MemoryPropertyBag fromText(const QString& text);

private:
    QStringList m_order;              // keys as first written
    QMap<QString, QVariant> m_values; // by lower-case key
};

} // namespace tamlet
