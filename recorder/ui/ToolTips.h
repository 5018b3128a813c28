#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace sonvale::tooltips {

struct Tip {
    QString control; // objectName
    QString text;
};

// The tips of each window in the order they are set. Every text begins and ends with a
// blank, as the user has always seen them.
std::vector<Tip> mainTips(bool minimiseToTray);
std::vector<Tip> optionsTips();
inline const QString kTipsHidden = QStringLiteral(" All other ToolTips are hidden ");

void SetMainToolTips(QWidget& main, bool minimiseToTray);
void ClearMainToolTips(QWidget& main);
// The options dialog is filled in step by step: a control of the table it does not hold
// yet is passed over.
void SetOptionsToolTips(QWidget& options);
void ClearOptionsToolTips(QWidget& options);

// Gives a file-name box the whole current name as its tip each time the mouse moves over
// it, so a name too long for the box can still be read. An empty text means no tip.
class FileNameTip final : public QObject {
    Q_OBJECT
public:
    FileNameTip(QWidget& box, std::function<QString()> text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_box;
    std::function<QString()> m_text;
};

// Set on a file-name box while it shows a notice whose tip tells the whole story.
inline constexpr char kNoticeProperty[] = "sonvaleNotice";

} // namespace sonvale::tooltips
