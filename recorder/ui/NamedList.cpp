/*
 * Gives the list an accessibility interface that keeps name and value apart. The first list made
 * installs a factory with Qt, which then asks it for an interface whenever one is wanted for a
 * widget. The interface stores no text of its own and reads the widget at each question.
 */
#include "NamedList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace sonvale {

namespace {

class AccessibleNamedList final : public QAccessibleWidget {
public:
    explicit AccessibleNamedList(NamedList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    // A list without an accessible name falls back to its current entry, so that its name is empty
    // only when the entry is too.
    QString text(QAccessible::Text t) const override {
        const auto* list = static_cast<const NamedList*>(widget());
        switch (t) {
        case QAccessible::Name:
            return list->accessibleName().isEmpty() ? list->currentText() : list->accessibleName();
        case QAccessible::Value:
            return list->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The entries' popup, as Qt's own combo box shows it.
    int childCount() const override { return view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && view() ? QAccessible::queryAccessibleInterface(view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && view() && child->object() == view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    // Showing the menu and pressing both open the entries; other actions, such as taking the
    // focus, are left to the base class.
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            static_cast<NamedList*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractItemView* view() const { return static_cast<const NamedList*>(widget())->view(); }
};

// Null tells Qt that this factory has no answer, so that it looks further. The checks must come
// before the cast, because objects of other classes are asked about too.
QAccessibleInterface* namedListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(NamedList::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new AccessibleNamedList(static_cast<NamedList*>(object)); // owned by Qt's cache
    return nullptr;
}

} // namespace

NamedList::NamedList(QWidget* parent) : QComboBox(parent) {
    // A static local is set up once, when the first list is constructed, so the factory is in
    // place before anyone can ask about a list.
    static const bool installed = [] {
        QAccessible::installFactory(namedListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace sonvale
