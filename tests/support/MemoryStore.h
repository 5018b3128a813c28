/*
 * Reads answer from the values map, which a test can fill directly without leaving a trace in
 * writes; a missing key reads as nullopt, while a stored empty text comes back as it is.
 */
#pragma once

#include "state/SettingsBackend.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace sonvale::test {

// An in-memory store that remembers the order of writes.
struct MemoryStore final : SettingsBackend {
    QMap<QString, QString> values;
    QStringList writes;
    std::optional<QString> read(const QString& key) override {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    void write(const QString& key, const QString& text) override {
        values.insert(key, text);
        writes << key;
    }
};

} // namespace sonvale::test
