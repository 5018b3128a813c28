#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace sonvale {

// A picture that acts as a button: drawn from the artwork of its name in the state it is in
// (normal, hover, pressed, disabled), with no caption of its own. It takes the focus by Tab
// only, so a click leaves the focus where it was, and shows the focus with a thin dotted
// frame over the picture; Space and Enter press it. An indicator is a disabled picture button
// whose picture does not dim.
class PictureButton final : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString& artwork, const QString& accessibleName, QWidget* parent);

    QSize sizeHint() const override;

signals:
    // Any mouse button pressed on the enabled button, before the usual click handling.
    void mouseButtonPressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString stateName() const;

    QString m_artwork;
    // Rendered pictures by state name, for the device pixel ratio they were made at.
    mutable QHash<QString, QPixmap> m_cache;
    mutable qreal m_cacheRatio = 0;
};

} // namespace sonvale
