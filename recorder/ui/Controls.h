#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace sonvale {

// The child control of that name and kind. A name that is not there is a wiring fault: it
// stops the program with the name in every build type instead of handing out a null pointer.
template <typename Control> Control* requireChild(const QObject* parent, const QString& name) {
    auto* control = parent->findChild<Control*>(name);
    if (!control)
        qFatal("No control named \"%s\" of the expected kind in %s", qPrintable(name),
               qPrintable(parent->objectName()));
    return control;
}

} // namespace sonvale
