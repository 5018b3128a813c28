/*
 * Keeps the slider's value, range and thumb position in step, paints them and turns input into
 * moves. Mouse input shifts the thumb first and reads the value back from it, while setValue(),
 * the keys and assistive tools start from a value and have the thumb placed to match. Both paths
 * meet in applyValue(), which redraws and raises the signals. Redraw() paints m_surface at once,
 * and paintEvent() later copies it to the screen. Changes of picture, orientation or rail style go
 * through Resize(), which fits the widget before it places thumb and rail.
 */
#include "tamlet/mavSlider.h"

#include "Bevel.h"
#include "BuiltInThumb.h"
#include "KeySteps.h"
#include "SliderAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tamlet {

namespace {

// The host's reference to the system's button-face colour, as stored in property bags.
constexpr qint64 kSystemButtonFace = 0x8000000F;

// A picture's size in the control's pixels: a picture made for a device pixel ratio of 2
// covers half its pixels.
QSize logicalSize(const QImage& picture) {
    return picture.deviceIndependentSize().toSize();
}

// Nearest whole number, an exact half to the even neighbour.
double roundHalfEven(double value) {
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return mavSlider::kLeftButton;
    case Qt::RightButton:
        return mavSlider::kRightButton;
    case Qt::MiddleButton:
        return mavSlider::kMiddleButton;
    default:
        // Mouse moves end here, since Qt reports no button for them; MouseMoveAt() goes by
        // m_dragging instead.
        return 0;
    }
}

qint16 shiftBits(Qt::KeyboardModifiers modifiers) {
    qint16 bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= 1;
    if (modifiers & Qt::ControlModifier)
        bits |= 2;
    if (modifiers & Qt::AltModifier)
        bits |= 4;
    return bits;
}

} // namespace

QImage mavSlider::builtInThumb() {
    static const QImage thumb = makeBuiltInThumb();
    return thumb;
}

mavSlider::mavSlider(QWidget* parent) : QWidget(parent) {
    installSliderAccessibility();
    // Qt no longer clears the background before a paint, so paintEvent() has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The picture and its size come before InitProperties(), which places the thumb by
    // m_thumbSize.
    m_thumbPicture = builtInThumb();
    m_thumbSize = logicalSize(m_thumbPicture);
    m_backColor = palette().color(QPalette::Button);
    InitProperties();
}

mavSlider::~mavSlider() = default;

// ---------------- Properties ----------------

void mavSlider::setValue(int value) {
    // Checked before anything is assigned, so a throw leaves the slider as it was.
    if (value < m_min || value > m_max)
        throw PropertyError("Value lies outside Min..Max");
    applyValue(value);
}

// The one place that raises ValueChanged. It does not check the range, so callers bring the value
// within Min..Max first. A value equal to the last one announced neither redraws nor signals.
void mavSlider::applyValue(int value) {
    m_value = value;
    if (value == m_lastValue)
        return;
    // In a drag ValueFromThumb() has already put the thumb on the value's place.
    if (!m_dragging)
        placeThumbFor(value);
    Redraw();
    // Recorded before the signals go out: a handler that sets the same value again returns early
    // instead of announcing it over and over.
    m_lastValue = m_value;
    QAccessibleValueChangeEvent announced(this, m_value);
    QAccessible::updateAccessibility(&announced);
    emit ValueChanged();
    if (m_value == m_max)
        emit ArrivedLast();
    if (m_value == m_min)
        emit ArrivedFirst();
}

void mavSlider::setMin(int value) {
    if (value >= m_max)
        throw PropertyError("Min must lie below Max");
    m_min = value;
    // Value follows the new Min: with 0..10 and Value 7, setting Min to 3 makes Value 3 and raises
    // ValueChanged, then ArrivedFirst.
    applyValue(value);
}

void mavSlider::setMax(int value) {
    if (m_min >= value)
        throw PropertyError("Max must lie above Min");
    m_max = value;
}

void mavSlider::setOrientation(int orientation) {
    m_orientation = orientation;
    // Puts the thumb at the Min end for the new direction; Resize() then moves it to the current
    // value.
    PlaceThumbAtStart();
    Resize();
}

void mavSlider::setRailStyle(int style) {
    m_railStyle = style;
    Resize();
}

void mavSlider::setBackColor(const QColor& colour) {
    m_backColor = colour;
    m_backColorIsSystem = false;
    Redraw();
}

void mavSlider::setSliderIcon(const QImage& picture) {
    m_thumbPicture = picture;
    // Without a picture the last size stays in force, so the undrawn thumb still counts in layout
    // and hit testing.
    if (!picture.isNull())
        m_thumbSize = logicalSize(picture);
    Resize();
}

void mavSlider::setRailPicture(const QImage& picture) {
    m_railPicture = picture;
    Resize();
}

// ---------------- Persistence ----------------

void mavSlider::InitProperties() {
    m_enabled = true;
    m_orientation = Vertical;
    m_railStyle = Sunken;
    m_min = 0;
    m_max = 10;
    m_value = 0;
    m_lastValue = 0;
    PlaceThumbAtStart();
}

void mavSlider::ReadProperties(const PropertyBag& bag) {
    const QVariant colour = bag.ReadProperty(QStringLiteral("BackColor"), kSystemButtonFace);
    if (colour.typeId() == QMetaType::QColor) {
        m_backColor = colour.value<QColor>();
        m_backColorIsSystem = false;
    } else if (colour.toLongLong() == kSystemButtonFace) {
        m_backColor = palette().color(QPalette::Button);
        m_backColorIsSystem = true;
    } else { // a plain RGB number: red in the low byte
        const qint64 rgb = colour.toLongLong();
        m_backColor = QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
        m_backColorIsSystem = false;
    }
    m_enabled = bag.ReadProperty(QStringLiteral("Enabled"), true).toBool();
    m_orientation = bag.ReadProperty(QStringLiteral("Orientation"), Vertical).toInt();
    m_railStyle = bag.ReadProperty(QStringLiteral("RailStyle"), Sunken).toInt();
    m_min = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    m_max = bag.ReadProperty(QStringLiteral("Max"), 10).toInt();
    m_value = bag.ReadProperty(QStringLiteral("Value"), 0).toInt();
    m_thumbPicture = bag.ReadProperty(QStringLiteral("SliderIcon"), QVariant()).value<QImage>();
    if (!m_thumbPicture.isNull())
        m_thumbSize = logicalSize(m_thumbPicture);
    m_railPicture = bag.ReadProperty(QStringLiteral("RailPicture"), QVariant()).value<QImage>();
    // Set along with m_value, so loading raises no signal.
    m_lastValue = m_value;
    // Equal Min and Max would divide by zero. Both coordinates are set whichever way the slider
    // lies; Resize() later corrects the one across the rail.
    if (range() != 0) {
        const double along = static_cast<double>(qint64(m_value) - m_min) / range();
        m_left = static_cast<float>(along * (width() - m_thumbSize.width()));
        m_top = static_cast<float>(height() - m_thumbSize.height() -
                                   along * (height() - m_thumbSize.height()));
    }
}

void mavSlider::WriteProperties(PropertyBag& bag) const {
    // The system colour goes out as its reference, which equals the default, so the bag stores no
    // entry and a reload takes the palette's colour again.
    bag.WriteProperty(QStringLiteral("BackColor"),
                      m_backColorIsSystem ? QVariant(kSystemButtonFace) : QVariant(m_backColor),
                      kSystemButtonFace);
    bag.WriteProperty(QStringLiteral("Enabled"), m_enabled, true);
    if (!m_thumbPicture.isNull())
        bag.WriteProperty(QStringLiteral("SliderIcon"), m_thumbPicture, QVariant());
    bag.WriteProperty(QStringLiteral("Orientation"), m_orientation, Vertical);
    if (!m_railPicture.isNull())
        bag.WriteProperty(QStringLiteral("RailPicture"), m_railPicture, QVariant());
    bag.WriteProperty(QStringLiteral("RailStyle"), m_railStyle, Sunken);
    bag.WriteProperty(QStringLiteral("Min"), m_min, 0);
    bag.WriteProperty(QStringLiteral("Max"), m_max, 10);
    bag.WriteProperty(QStringLiteral("Value"), m_value, 0);
}

// ---------------- Layout ----------------

bool mavSlider::railIsPicture() const {
    // ByPicture without a picture is laid out like a plain rail, though paintSurface() then draws
    // no rail.
    return m_railStyle == ByPicture && !m_railPicture.isNull();
}

double mavSlider::travel() const {
    // The distance the thumb can move: a control 200 wide with a thumb 16 wide has 184. It is 0
    // when the thumb fills the control, so callers test it before dividing.
    if (m_orientation == Horizontal)
        return width() - m_thumbSize.width();
    return height() - m_thumbSize.height();
}

void mavSlider::PlaceThumbAtStart() {
    if (m_orientation == Horizontal) {
        m_left = 0;
        m_top = 0;
    } else if (m_orientation == Vertical) {
        m_left = 0;
        m_top = static_cast<float>(height() - m_thumbSize.height());
    }
}

void mavSlider::placeThumbFor(int value) {
    if (range() == 0)
        return;
    // The difference is taken in 64 bits because a wide range overflows int. Vertical, 0..10,
    // value 3, height 116 and thumb 16: 0.3 of 100 is 30, so the top is 100 - 30 = 70.
    const double along = static_cast<double>(qint64(value) - m_min) / range();
    if (m_orientation == Horizontal)
        m_left = static_cast<float>(along * (width() - m_thumbSize.width()));
    else if (m_orientation == Vertical)
        m_top = static_cast<float>((height() - m_thumbSize.height()) -
                                   along * (height() - m_thumbSize.height()));
}

// The inverse of placeThumbFor(), but it also moves the thumb, snapping it to the exact place of
// the rounded value. With 0..10 and a travel of 100, a vertical thumb at top 68 reads 3.2, gives 3
// and snaps to 70.
int mavSlider::ValueFromThumb() {
    double v = 0;
    const double way = travel();
    if (m_orientation == Horizontal) {
        if (way != 0)
            v = m_left / way * range() + m_min;
    } else if (m_orientation == Vertical) {
        if (way != 0)
            v = (height() - m_thumbSize.height() - m_top) / way * range() + m_min;
    } else {
        return 0;
    }
    const int value = static_cast<int>(roundHalfEven(v));
    placeThumbFor(value);
    return value;
}

void mavSlider::Resize() {
    const int w = m_thumbSize.width();
    const int h = m_thumbSize.height();
    const QSize railSize = logicalSize(m_railPicture);
    const int rw = railSize.width();
    const int rh = railSize.height();
    const bool picture = railIsPicture();

    // Across the rail the control takes the thickness of the thumb, or of a thicker picture. Along
    // it a plain rail keeps its length, while a picture sets it, with 2 pixels spare at each end
    // to match the offset in paintSurface().
    QSize fitted = size();
    if (m_orientation == Horizontal) {
        if (picture)
            fitted = QSize(rw + 4, rh > h ? rh : h);
        else
            fitted = QSize(fitted.width() == 0 ? w : fitted.width(), h);
    } else if (m_orientation == Vertical) {
        if (picture)
            fitted = QSize(rw > w ? rw : w, rh + 4);
        else
            fitted = QSize(w, fitted.height() == 0 ? h : fitted.height());
    }
    if (fitted != size())
        resize(fitted); // the resize event runs the layout again and finds it fitted

    if (m_orientation == Horizontal) {
        m_top = picture && rh > h ? static_cast<float>((rh - h) * 0.5) : 0.0f;
        placeThumbFor(m_value);
    } else if (m_orientation == Vertical) {
        m_left = picture && rw > w ? static_cast<float>((rw - w) * 0.5) : 0.0f;
        placeThumbFor(m_value);
    }

    Edges rail;
    // The rail is 4 pixels thick and runs from 2 before the thumb's centre at one end to 2 past it
    // at the other. Horizontal, 200 wide with a 16 × 16 thumb: top 6, bottom 10, left 6, right 6 +
    // 200 - 16 + 4 = 194.
    rail.top = static_cast<int>(roundHalfEven(h * 0.5 - 2));
    rail.left = static_cast<int>(roundHalfEven(w * 0.5 - 2));
    if (m_orientation == Horizontal) {
        rail.bottom = rail.top + 4;
        rail.right = static_cast<int>(roundHalfEven(rail.left + width() - w + 4.0));
    } else {
        rail.bottom = static_cast<int>(roundHalfEven(rail.top + height() - h + 4.0));
        rail.right = rail.left + 4;
    }
    m_railRect = rail;
    Redraw();
}

// ---------------- Drawing ----------------

void mavSlider::Redraw() {
    // surface() is current as soon as this returns; update() only schedules the widget's own
    // paint.
    paintSurface();
    update();
}

void mavSlider::paintSurface() {
    if (width() <= 0 || height() <= 0) {
        m_surface = QImage();
        return;
    }
    // The surface has the screen's own pixels, so the bevels and pictures made for this
    // ratio land on them one to one instead of being scaled up from a 1x surface.
    const qreal ratio = devicePixelRatioF();
    // Rounded up so that a part pixel at the edge is covered: 101 wide at ratio 1.5 needs 152.
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio)),
                       static_cast<int>(std::ceil(height() * ratio)));
    if (m_surface.size() != pixels || m_surface.devicePixelRatio() != ratio) {
        m_surface = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_surface.setDevicePixelRatio(ratio);
    }
    QPainter painter(&m_surface);
    // Has to come first: a new image holds undefined pixels and a reused one the last drawing. The
    // thumb goes on last, over the rail.
    painter.fillRect(QRect(QPoint(0, 0), size()), m_backColor);
    if (m_railStyle == ByPicture) {
        if (!m_railPicture.isNull()) {
            const QSize rail = logicalSize(m_railPicture);
            const QPointF at = m_orientation == Horizontal
                                   ? QPointF(2, (height() - rail.height()) * 0.5)
                                   : QPointF((width() - rail.width()) * 0.5, 2);
            painter.drawImage(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))),
                              m_railPicture);
        }
    } else {
        drawBevel(painter, m_railRect, m_railStyle, palette());
    }
    if (!m_thumbPicture.isNull()) {
        // Fractional places go to the nearest pixel.
        painter.drawImage(QPoint(int(std::lround(m_left)), int(std::lround(m_top))),
                          m_thumbPicture);
    }
}

void mavSlider::paintEvent(QPaintEvent*) {
    // Moved to a screen of another scale: the surface is painted anew for its pixels.
    if (!m_surface.isNull() && m_surface.devicePixelRatio() != devicePixelRatioF())
        paintSurface();
    QPainter painter(this);
    if (m_surface.isNull())
        painter.fillRect(rect(), m_backColor);
    else
        painter.drawImage(0, 0, m_surface);
    // The frame lies over the painted surface, never in it: surface() stays the skinned
    // look, and losing focus (which repaints) takes the frame away.
    if (hasFocus()) {
        const QColor frame = palette().color(QPalette::Highlight);
        const int w = width();
        const int h = height();
        painter.fillRect(0, 0, w, 1, frame);
        painter.fillRect(0, h - 1, w, 1, frame);
        painter.fillRect(0, 0, 1, h, frame);
        painter.fillRect(w - 1, 0, 1, h, frame);
    }
}

void mavSlider::resizeEvent(QResizeEvent*) {
    Resize();
}

void mavSlider::showEvent(QShowEvent*) {
    Show();
}

// ---------------- Mouse ----------------

void mavSlider::MouseDownAt(int button, qint16 shift, double x, double y) {
    if (!m_enabled || button != kLeftButton)
        return;
    // Set before MouseMoveAt(), which does nothing outside a drag.
    m_dragging = true;
    const int w = m_thumbSize.width();
    const int h = m_thumbSize.height();
    // A press on the thumb keeps the pointer's offset, so the thumb does not jump: left 40 pressed
    // at x 45 grabs at 5, and a move to 65 puts left at 60 before snapping.
    if (x >= m_left && x < m_left + w && y >= m_top && y < m_top + h) {
        m_grabX = static_cast<float>(x - m_left);
        m_grabY = static_cast<float>(y - m_top);
    } else {
        // Elsewhere the thumb's centre is brought to the pointer at once, so ValueChanged can come
        // before MouseDown.
        m_grabX = static_cast<float>(w / 2.0);
        m_grabY = static_cast<float>(h / 2.0);
        MouseMoveAt(button, shift, x, y);
    }
    emit MouseDown(shift);
}

void mavSlider::MouseMoveAt(int /*button*/, qint16 /*shift*/, double x, double y) {
    if (!m_dragging)
        return;
    const double way = travel();
    if (m_orientation == Horizontal) {
        const double p = x - m_grabX;
        // Held within the travel, so a pointer dragged past the control's edge gives one of the
        // ends.
        m_left = static_cast<float>(p < 0 ? 0 : p > way ? way : p);
    } else if (m_orientation == Vertical) {
        const double p = y - m_grabY;
        m_top = static_cast<float>(p < 0 ? 0 : p > way ? way : p);
    }
    const int value = ValueFromThumb();
    // With no travel the thumb stands for no value; never take one outside the range.
    if (way == 0 || value < m_min || value > m_max)
        return;
    applyValue(value);
}

void mavSlider::MouseUpAt(int button, qint16 shift, double x, double y) {
    // Click needs the release to fall inside the control; MouseUp follows a drag even when the
    // pointer has left it.
    if (button == kLeftButton && x >= 0 && x < width() && y >= 0 && y < height())
        emit Click();
    if (m_dragging)
        emit MouseUp(shift);
    // Cleared last: after a drag, handlers of Click and MouseUp still find Dragging() true, and
    // moveByUser() refuses their moves.
    m_dragging = false;
}

// ---------------- Keyboard and assistive tools ----------------

int mavSlider::smallStep() const {
    return smallStepFor(m_min, m_max);
}

int mavSlider::largeStep() const {
    return largeStepFor(m_min, m_max);
}

bool mavSlider::moveByUser(qint64 target) {
    // As a press: a control that takes no mouse takes no keys; during a drag the thumb
    // belongs to the pointer.
    if (!m_enabled || !isEnabled() || m_dragging)
        return false;
    const int before = m_value;
    applyValue(static_cast<int>(boundedTo(target, m_min, m_max)));
    // Compared after the ValueChanged handlers have run; a move that ends on the old value returns
    // true but raises nothing.
    if (m_value != before)
        emit MovedByUser();
    return true;
}

void mavSlider::keyPressEvent(QKeyEvent* event) {
    // Chords with Ctrl, Alt or Meta are the window's shortcuts.
    constexpr auto kChords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const std::optional<qint64> target = event->modifiers() & kChords
                                             ? std::nullopt
                                             : keyTarget(event->key(), m_value, m_min, m_max);
    if (!target) {
        // The base class ignores the event, which lets it travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when nothing will move, at the end of the range or with Enabled False, so the
    // key does not go on to the parent.
    event->accept();
    // A value left above a lowered Max stays put for a step up rather than fall to Max.
    if (*target != m_value)
        moveByUser(*target);
}

void mavSlider::mousePressEvent(QMouseEvent* event) {
    MouseDownAt(buttonCode(event->button()), shiftBits(event->modifiers()), event->position().x(),
                event->position().y());
}

void mavSlider::mouseMoveEvent(QMouseEvent* event) {
    MouseMoveAt(buttonCode(event->button()), shiftBits(event->modifiers()), event->position().x(),
                event->position().y());
}

void mavSlider::mouseReleaseEvent(QMouseEvent* event) {
    MouseUpAt(buttonCode(event->button()), shiftBits(event->modifiers()), event->position().x(),
              event->position().y());
}

} // namespace tamlet
