#pragma once

// tamlet::mavSlider — a rail with a thumb that stands for a whole number Value between Min
// and Max.
//
// Errors: a property set to an invalid value throws tamlet::PropertyError, whose code() is
// 380 (kInvalidPropertyValue), and leaves every property as it was. It is the only error the
// control reports.
//
// Events are Qt signals raised synchronously, inside the call or mouse action that causes
// them: ValueChanged (then ArrivedLast at Max, ArrivedFirst at Min) whenever Value takes a
// value other than the last one announced; MouseDown / Click / MouseUp for the left button.
//
// Keyboard: the control takes focus by Tab and by click, shows it with a frame in the
// palette's highlight colour, and moves by the keys: Up/Right a small step towards Max,
// Down/Left towards Min, Page Up/Down a large step, Home Min and End Max. The steps follow the
// range: a small step is a hundredth of it and a large one a tenth, each rounded up and at
// least 1. A key move raises what a drag raises (ValueChanged, then ArrivedLast or
// ArrivedFirst), and nothing when the value stays; while Enabled is False the keys move
// nothing, as the mouse.
//
// Accessibility: any program using the library gets the control as a slider with its value
// for screen readers (role Slider; value, minimum, maximum and step; the accessibleName as
// its name; read-only while Enabled is False). A value set through it moves the control as
// the keys do.

#include "PropertyBag.h"
#include "TamletExport.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <stdexcept>

namespace tamlet {

inline constexpr int kInvalidPropertyValue = 380;

// A rectangle as four edges; right and bottom lie just outside it.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Edges&) const = default;
};

class TAMLET_EXPORT PropertyError : public std::invalid_argument {
public:
    explicit PropertyError(const char* what) : std::invalid_argument(what) {}
    int code() const { return kInvalidPropertyValue; }
};

class TAMLET_EXPORT mavSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue USER true)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(int RailStyle READ RailStyle WRITE setRailStyle)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledFlag)
    Q_PROPERTY(QImage SliderIcon READ SliderIcon WRITE setSliderIcon)
    Q_PROPERTY(QImage RailPicture READ RailPicture WRITE setRailPicture)

public:
    enum sOrientationConstants { Horizontal = 0, Vertical = 1 };
    Q_ENUM(sOrientationConstants)
    enum sRailStyleConstants {
        Sunken = 0,
        Raised = 1,
        SunkenSoft = 2,
        RaisedSoft = 3,
        ByPicture = 99
    };
    Q_ENUM(sRailStyleConstants)

    // Left mouse button, and the modifier bits passed with mouse events.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;

    explicit mavSlider(QWidget* parent = nullptr);
    ~mavSlider() override;

    int Value() const { return m_value; }
    void setValue(int value);
    int Min() const { return m_min; }
    void setMin(int value);
    int Max() const { return m_max; }
    void setMax(int value);
    int Orientation() const { return m_orientation; }
    void setOrientation(int orientation);
    int RailStyle() const { return m_railStyle; }
    void setRailStyle(int style);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& colour);
    bool Enabled() const { return m_enabled; }
    void setEnabledFlag(bool enabled) { m_enabled = enabled; }
    // Pictures keep their devicePixelRatio: one made at ratio 2 covers half its pixels on
    // the control and stays sharp on a screen of that ratio.
    QImage SliderIcon() const { return m_thumbPicture; }
    void setSliderIcon(const QImage& picture);
    QImage RailPicture() const { return m_railPicture; }
    void setRailPicture(const QImage& picture);

    // The host's lifecycle entry points.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;
    void Resize();
    void Show() { Redraw(); }

    // The mouse entry points (button 1 is the left one; shift holds 1 Shift, 2 Ctrl, 4 Alt);
    // the widget's own mouse events arrive here.
    void MouseDownAt(int button, qint16 shift, double x, double y);
    void MouseMoveAt(int button, qint16 shift, double x, double y);
    void MouseUpAt(int button, qint16 shift, double x, double y);

    // Layout and drawing, open to the host and to tests.
    void PlaceThumbAtStart();
    int ValueFromThumb();
    void Redraw();
    Edges RailRect() const { return m_railRect; }
    double ThumbLeft() const { return m_left; }
    double ThumbTop() const { return m_top; }
    int ThumbWidth() const { return m_thumbSize.width(); }
    int ThumbHeight() const { return m_thumbSize.height(); }
    bool Dragging() const { return m_dragging; }
    double GrabX() const { return m_grabX; }
    double GrabY() const { return m_grabY; }
    // What Redraw painted last, in the screen's pixels (its devicePixelRatio is the
    // control's).
    const QImage& surface() const { return m_surface; }

    static QImage builtInThumb();

    // The keys' steps for the present range.
    int smallStep() const;
    int largeStep() const;
    // A move made by the user other than with the mouse (the keys, an assistive tool): the
    // target is brought into Min..Max and set as a drag sets it. False, with nothing done,
    // while the control takes no such moves: Enabled False, the widget disabled, or a drag
    // in progress.
    bool moveByUser(qint64 target);

signals:
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();
    void MouseDown(qint16 Shift);
    void MouseUp(qint16 Shift);
    // After a move by the keys or an assistive tool that changed the value (its ValueChanged
    // came first): what a program does when a drag ends, it does here too.
    void MovedByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool railIsPicture() const;
    void paintSurface();
    double travel() const;
    qint64 range() const { return qint64(m_max) - m_min; }
    void placeThumbFor(int value);
    void applyValue(int value);

    int m_value = 0;
    int m_min = 0;
    int m_max = 10;
    // Once the stored Max − Min, which overflowed for a range wider than 2^31 − 1; range()
    // computes it in 64 bits. The slot stays so programs built against 1.0 keep their layout.
    int m_reservedRange = 0;
    int m_lastValue = 0;
    int m_orientation = Vertical;
    int m_railStyle = Sunken;
    QColor m_backColor;
    bool m_backColorIsSystem = true;
    bool m_enabled = true;
    QImage m_thumbPicture;
    QSize m_thumbSize{16, 16};
    QImage m_railPicture;
    float m_left = 0;
    float m_top = 0;
    bool m_dragging = false;
    float m_grabX = 0;
    float m_grabY = 0;
    Edges m_railRect;
    QImage m_surface;
};

} // namespace tamlet
