#pragma once

#include "ports/ControlIds.h"

#include <QLabel>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tamlet {
class mavSlider;
}

namespace sonvale {

// Makes the options dialog's controls, each named, placed and owned by its parent, and
// forwards every change the user makes to one handler with the control's id.
class OptionsBuilder {
public:
    explicit OptionsBuilder(std::function<void(OptionsControl)> userChanged)
        : m_userChanged(std::move(userChanged)) {}

    QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, QRect place);
    QWidget* panel(QWidget* parent, const char* name, QRect place);
    QLabel* label(QWidget* parent, const QString& text, QRect place, const char* name = nullptr);
    QLabel* boxLabel(QWidget* parent, const char* name, const QString& text, QRect place);
    QComboBox* list(QWidget* parent, const char* name, QRect place);
    QRadioButton* option(QWidget* parent, const char* name, const QString& text, QRect place);
    // An option drawn as a picture, its caption a label beside it that chooses it too.
    QRadioButton* pictureOption(QWidget* parent, const char* name, const char* labelName,
                                const QString& caption, QPoint place);
    QCheckBox* check(QWidget* parent, const char* name, const QString& text, QRect place);
    QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect place);
    QLineEdit* textBox(QWidget* parent, const char* name, QRect place);
    tamlet::mavSlider* slider(QWidget* parent, const char* name, int minimum, int maximum,
                              QRect place);
    // The controls made so far that report the user's changes.
    const std::vector<OptionsControl>& reporting() const { return m_reporting; }

private:
    // The control's signal tells the handler, by the control's id, that the user changed it.
    template <typename Control, typename Signal>
    void reportUserChange(Control* control, const char* name, Signal signal);

    std::function<void(OptionsControl)> m_userChanged;
    std::vector<OptionsControl> m_reporting;
};

// A caption label that chooses its option when clicked.
class OptionCaption final : public QLabel {
    Q_OBJECT
public:
    OptionCaption(const QString& text, QRadioButton& option, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRadioButton& m_option;
};

} // namespace sonvale
