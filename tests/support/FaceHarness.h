#pragma once

#include "TestHarness.h"

#include <QMap>

namespace sonvale::test {

// Every help window a test opened goes with it.
struct ShownHarness : Harness {
    // The store's values are read at start-up: a test that needs some sets them before.
    explicit ShownHarness(const QMap<QString, QString>& stored = {}) {
        memoryStore.values.insert(stored);
        start();
        window().show();
    }
    ~ShownHarness() {
        if (app)
            app->help().unloadAll();
    }
};

} // namespace sonvale::test
