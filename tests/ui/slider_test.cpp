#include <tamlet/mavSlider.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using tamlet::Edges;
using tamlet::mavSlider;
using tamlet::MemoryPropertyBag;
using tamlet::PropertyError;

namespace {

// Records the control's events in the order raised.
struct EventLog {
    QStringList events;
    explicit EventLog(mavSlider& s) {
        QObject::connect(&s, &mavSlider::Click, [this] { events << "Click"; });
        QObject::connect(&s, &mavSlider::ArrivedFirst, [this] { events << "ArrivedFirst"; });
        QObject::connect(&s, &mavSlider::ArrivedLast, [this] { events << "ArrivedLast"; });
        QObject::connect(&s, &mavSlider::ValueChanged, [this, &s] {
            events << QStringLiteral("ValueChanged(%1)").arg(s.Value());
        });
        QObject::connect(&s, &mavSlider::MouseDown, [this](qint16 shift) {
            events << QStringLiteral("MouseDown(%1)").arg(shift);
        });
        QObject::connect(&s, &mavSlider::MouseUp, [this](qint16 shift) {
            events << QStringLiteral("MouseUp(%1)").arg(shift);
        });
    }
    QStringList take() {
        QStringList out = events;
        events.clear();
        return out;
    }
};

QImage solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The play-position slider of the main window: 190 × 10 rail picture, 0 .. 223853.
void makePositionSlider(mavSlider& s) {
    s.setOrientation(mavSlider::Horizontal);
    s.setRailStyle(mavSlider::ByPicture);
    s.setRailPicture(solid(190, 10, QColor(40, 40, 200)));
    s.setMax(223853);
}

// An edge-style vertical slider of the options dialog: 16 × 83, Min .. Max.
void makeVertical(mavSlider& s, int min, int max) {
    s.resize(16, 83);
    s.Resize();
    s.setMin(min);
    s.setMax(max);
}

struct Snapshot {
    int value, min, max, orientation, railStyle;
    bool enabled;
    double left, top;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const mavSlider& s) {
    return {s.Value(),     s.Min(),     s.Max(),       s.Orientation(),
            s.RailStyle(), s.Enabled(), s.ThumbLeft(), s.ThumbTop()};
}

} // namespace

TEST(Slider, NewInstanceAndBuiltInThumb) {
    mavSlider s;
    EXPECT_EQ(s.Value(), 0);
    EXPECT_EQ(s.Min(), 0);
    EXPECT_EQ(s.Max(), 10);
    EXPECT_EQ(s.Orientation(), mavSlider::Vertical);
    EXPECT_EQ(s.RailStyle(), mavSlider::Sunken);
    EXPECT_TRUE(s.Enabled());
    EXPECT_EQ(s.BackColor(), s.palette().color(QPalette::Button));
    const QImage thumb = s.SliderIcon();
    ASSERT_EQ(thumb.size(), QSize(16, 16));
    const char* rows[] = {
        "KKKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWLK", "KWLLLLLLLLLLLLDK", "KWLDDDDDDDDDLLDK",
        "KWLDLLLLLLLLWLDK", "KWLDLDLDLDLLWLDK", "KWLDLLDLDLDLWLDK", "KWLDLDLDLDLLWLDK",
        "KWLDLLDLDLDLWLDK", "KWLDLDLDLDLLWLDK", "KWLDLLDLDLDLWLDK", "KWLDLLLLLLLLWLDK",
        "KWLLWWWWWWWWWLDK", "KWLLLLLLLLLLLLDK", "KLDDDDDDDDDDDDDK", "KKKKKKKKKKKKKKKK"};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const char c = rows[y][x];
            const QRgb expected = c == 'K'   ? qRgb(0, 0, 0)
                                  : c == 'D' ? qRgb(128, 128, 128)
                                  : c == 'L' ? qRgb(192, 192, 192)
                                             : qRgb(255, 255, 255);
            EXPECT_EQ(thumb.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(Slider, SettingValueMinAndMaxRaisesEventsInOrder) {
    mavSlider s;
    EventLog log(s);
    s.setValue(0); // already the value: nothing
    EXPECT_TRUE(log.take().isEmpty());
    s.setValue(10);
    EXPECT_EQ(log.take(), QStringList({"ValueChanged(10)", "ArrivedLast"}));
    s.setValue(4);
    EXPECT_EQ(log.take(), QStringList({"ValueChanged(4)"}));
    s.setValue(1); // the main window's reset: 1 then 0
    s.setValue(0);
    EXPECT_EQ(log.take(), QStringList({"ValueChanged(1)", "ValueChanged(0)", "ArrivedFirst"}));
    s.setMin(-3);
    EXPECT_EQ(log.take(), QStringList({"ValueChanged(-3)", "ArrivedFirst"}));
    EXPECT_EQ(s.Value(), -3);
    s.setMin(-3); // Value already equals it
    EXPECT_TRUE(log.take().isEmpty());

    s.setValue(8);
    log.take();
    s.setMax(5); // lowered below Value: allowed, Value stays, nothing raised
    EXPECT_EQ(s.Max(), 5);
    EXPECT_EQ(s.Value(), 8);
    EXPECT_TRUE(log.take().isEmpty());
    try {
        s.setValue(8);
        FAIL() << "no error";
    } catch (const PropertyError& error) {
        EXPECT_EQ(error.code(), 380);
    }

    mavSlider negative; // a range below zero is set Min first
    EXPECT_THROW(negative.setMax(-5), PropertyError);
    negative.setMin(-91);
    negative.setMax(0);
    EXPECT_EQ(negative.Min(), -91);
    EXPECT_EQ(negative.Max(), 0);
    EXPECT_EQ(negative.Value(), -91);
}

TEST(Slider, InvalidValuesFailWith380AndChangeNothing) {
    mavSlider s;
    makeVertical(s, 1, 30);
    s.setValue(12);
    const Snapshot before = snapshot(s);
    EventLog log(s);
    const std::function<void()> invalid[] = {
        [&] { s.setValue(31); }, [&] { s.setValue(0); }, [&] { s.setMin(30); },
        [&] { s.setMin(40); },   [&] { s.setMax(1); },   [&] { s.setMax(-4); },
    };
    for (const auto& attempt : invalid) {
        try {
            attempt();
            ADD_FAILURE() << "accepted";
        } catch (const PropertyError& error) {
            EXPECT_EQ(error.code(), tamlet::kInvalidPropertyValue);
        }
        EXPECT_EQ(snapshot(s), before);
    }
    EXPECT_TRUE(log.events.isEmpty());
    // Through Qt's property system the same check applies.
    EXPECT_THROW(s.setProperty("Value", 99), PropertyError);
    EXPECT_EQ(s.property("Value").toInt(), 12);
}

TEST(Slider, LayoutSizesAndRailRectangles) {
    mavSlider horizontal;
    horizontal.resize(200, 40);
    horizontal.setOrientation(mavSlider::Horizontal);
    EXPECT_EQ(horizontal.size(), QSize(200, 16)); // one thumb thick
    EXPECT_EQ(horizontal.RailRect(), (Edges{6, 6, 194, 10}));

    mavSlider vertical;
    vertical.resize(30, 83);
    vertical.Resize();
    EXPECT_EQ(vertical.size(), QSize(16, 83));
    EXPECT_EQ(vertical.RailRect(), (Edges{6, 6, 10, 77}));

    mavSlider empty; // a length of 0 becomes one thumb long
    empty.resize(0, 0);
    empty.Resize();
    EXPECT_EQ(empty.size(), QSize(16, 16));

    mavSlider picture;
    makePositionSlider(picture);
    EXPECT_EQ(picture.size(), QSize(194, 16));
    EXPECT_EQ(picture.ThumbTop(), 0.0);
    EXPECT_EQ(picture.surface().pixel(100, 3), qRgb(40, 40, 200)); // rail picture at (2, 3)
    EXPECT_NE(picture.surface().pixel(100, 2), qRgb(40, 40, 200));
    EXPECT_EQ(picture.surface().pixel(191, 12), qRgb(40, 40, 200));
    EXPECT_NE(picture.surface().pixel(192, 3), qRgb(40, 40, 200));

    mavSlider level;
    level.setRailStyle(mavSlider::ByPicture);
    level.setRailPicture(solid(18, 79, QColor(0, 200, 0)));
    EXPECT_EQ(level.size(), QSize(18, 83));
    EXPECT_EQ(level.ThumbLeft(), 1.0);
    EXPECT_EQ(level.surface().pixel(0, 2), qRgb(0, 200, 0));
    EXPECT_EQ(level.surface().pixel(17, 80), qRgb(0, 200, 0));

    // Changing orientation re-sizes and re-places from Value, raising nothing.
    mavSlider turning;
    turning.resize(16, 83);
    turning.Resize();
    turning.setValue(5);
    EventLog log(turning);
    turning.setOrientation(mavSlider::Horizontal);
    EXPECT_EQ(turning.size(), QSize(16, 16));
    turning.resize(116, 16);
    turning.Resize(); // the host runs the layout whenever it sets the size
    EXPECT_DOUBLE_EQ(turning.ThumbLeft(), 50.0);
    EXPECT_EQ(turning.Value(), 5);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST(Slider, ValueAndPositionConvertWithHalvesToEven) {
    mavSlider position;
    makePositionSlider(position);
    position.MouseDownAt(1, 0, position.ThumbLeft() + 8, 8); // on the thumb
    position.MouseMoveAt(1, 0, 89 + 8, 8);                   // thumb Left 89: half the travel
    EXPECT_EQ(position.Value(), 111926);                     // 111926.5 goes to the even neighbour
    EXPECT_LT(position.ThumbLeft(), 89.0);
    EXPECT_GT(position.ThumbLeft(), 88.999);
    position.MouseUpAt(1, 0, 97, 8);

    struct Case {
        double top;
        int value;
    };
    for (const Case c : {Case{67, 1}, Case{0, 30}, Case{33.5, 16}, Case{30, 17}}) {
        mavSlider s;
        makeVertical(s, 1, 30);
        s.MouseDownAt(1, 0, 8, s.ThumbTop() + 8);
        s.MouseMoveAt(1, 0, 8, c.top + 8);
        EXPECT_EQ(s.Value(), c.value) << c.top;
        s.MouseUpAt(1, 0, 8, 8);
    }
    mavSlider s; // Min at the bottom of a vertical slider, Max at the top
    makeVertical(s, 1, 30);
    EXPECT_DOUBLE_EQ(s.ThumbTop(), 67.0);
    s.setValue(30);
    EXPECT_DOUBLE_EQ(s.ThumbTop(), 0.0);
}

TEST(Slider, MouseSequencesRaiseEventsInOrder) {
    {
        SCOPED_TRACE("press on the thumb, drag, release inside");
        mavSlider s;
        makeVertical(s, 0, 67); // one value per pixel
        EventLog log(s);
        s.MouseDownAt(1, 2, 8, 70); // thumb spans 67..83
        EXPECT_EQ(s.GrabY(), 3.0);
        EXPECT_TRUE(s.Dragging());
        // Where the thumb and Value are after each move, grabbed 3 px below the thumb's top.
        struct Move {
            double y;
            double top;
            int value;
        };
        for (const Move m : {Move{69.5, 67, 0},   // less than one step: stays on its place
                             Move{60, 57, 10},    // Top 57 is ten steps up
                             Move{-40, 0, 67}}) { // beyond the top: held at Max
            s.MouseMoveAt(1, 0, 8, m.y);
            EXPECT_DOUBLE_EQ(s.ThumbTop(), m.top) << m.y;
            EXPECT_EQ(s.Value(), m.value) << m.y;
        }
        s.MouseUpAt(1, 2, 8, 10);
        EXPECT_EQ(log.take(), QStringList({"MouseDown(2)", "ValueChanged(10)", "ValueChanged(67)",
                                           "ArrivedLast", "Click", "MouseUp(2)"}));
        EXPECT_FALSE(s.Dragging());
        EXPECT_DOUBLE_EQ(s.ThumbTop(), 0.0); // the release leaves the thumb where it was let go
        EXPECT_EQ(s.Value(), 67);
    }
    {
        SCOPED_TRACE("press on the rail away from the thumb");
        mavSlider s;
        makeVertical(s, 0, 67);
        EventLog log(s);
        s.MouseDownAt(1, 0, 8, 4); // centre jumps to y 4: Top clamps to 0 = Max
        s.MouseUpAt(1, 0, 8, 4);
        EXPECT_EQ(log.take(), QStringList({"ValueChanged(67)", "ArrivedLast", "MouseDown(0)",
                                           "Click", "MouseUp(0)"}));
        EXPECT_EQ(s.GrabY(), 8.0);
        EXPECT_DOUBLE_EQ(s.ThumbTop(), 0.0);
        EXPECT_EQ(s.Value(), 67);
        s.MouseDownAt(1, 0, 8, 40); // mid-rail: the centre lands on y 40, Top 32
        s.MouseUpAt(1, 0, 8, 40);
        EXPECT_DOUBLE_EQ(s.ThumbTop(), 32.0);
        EXPECT_EQ(s.Value(), 35);
    }
    {
        SCOPED_TRACE("release outside after a drag");
        mavSlider s;
        makeVertical(s, 0, 67);
        EventLog log(s);
        s.MouseDownAt(1, 0, 8, 75);
        s.MouseMoveAt(1, 0, 8, 200); // below the bottom: held at Min, unchanged
        s.MouseUpAt(1, 0, 30, 200);
        EXPECT_EQ(log.take(), QStringList({"MouseDown(0)", "MouseUp(0)"}));
        EXPECT_DOUBLE_EQ(s.ThumbTop(), 67.0);
        EXPECT_EQ(s.Value(), 0);
    }
    {
        SCOPED_TRACE("press on a disabled control, release inside");
        mavSlider s;
        makeVertical(s, 0, 67);
        s.setEnabledFlag(false);
        const QImage look = s.surface();
        EventLog log(s);
        s.MouseDownAt(1, 0, 8, 10);
        s.MouseMoveAt(1, 0, 8, 20);
        s.MouseUpAt(1, 0, 8, 10);
        EXPECT_EQ(log.take(), QStringList({"Click"}));
        EXPECT_EQ(s.Value(), 0);
        EXPECT_EQ(s.surface(), look); // disabling changes nothing on screen
    }
    {
        SCOPED_TRACE("another button");
        mavSlider s;
        makeVertical(s, 0, 67);
        EventLog log(s);
        s.MouseDownAt(2, 0, 8, 10);
        s.MouseMoveAt(2, 0, 8, 20);
        s.MouseUpAt(2, 0, 8, 10);
        EXPECT_TRUE(log.take().isEmpty());
    }
}

TEST(Slider, ReleaseAtTheFarEdgesHoldsMaxAndClicksOnlyInsideTheSurface) {
    // A horizontal edge-style slider 200 × 16, one value per pixel of its 184 px travel,
    // dragged past its right end and let go on or just inside an edge of the surface.
    constexpr const char* kInside = "MouseDown(0) ValueChanged(184) ArrivedLast Click MouseUp(0)";
    constexpr const char* kOutside = "MouseDown(0) ValueChanged(184) ArrivedLast MouseUp(0)";
    struct Case {
        double x, y;
        const char* events;
    };
    const Case cases[] = {
        {199, 8, kInside},  {200, 8, kOutside},  // the right edge: x == width lies outside
        {199, 15, kInside}, {199, 16, kOutside}, // the bottom edge: y == height lies outside
        {199, 0, kInside},  {199, -1, kOutside},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << "released at " << c.x << "," << c.y);
        mavSlider s;
        s.resize(200, 16);
        s.setOrientation(mavSlider::Horizontal);
        s.setMax(184);
        EventLog log(s);
        s.MouseDownAt(1, 0, 8, 8); // on the thumb, at its centre
        s.MouseMoveAt(1, 0, c.x, c.y);
        EXPECT_EQ(s.Value(), 184);
        EXPECT_DOUBLE_EQ(s.ThumbLeft(), 184.0); // the right end of the travel
        s.MouseUpAt(1, 0, c.x, c.y);
        EXPECT_EQ(s.Value(), 184);
        EXPECT_DOUBLE_EQ(s.ThumbLeft(), 184.0);
        EXPECT_EQ(log.take().join(QLatin1Char(' ')).toStdString(), c.events);
    }
}

TEST(Slider, RealMouseEventsReachTheEntryPoints) {
    mavSlider s;
    makeVertical(s, 0, 67);
    EventLog log(s);
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QPointF at,
                    Qt::KeyboardModifiers mods) {
        QMouseEvent event(type, at, s.mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::MouseButtons()
                          : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                             : Qt::MouseButtons(button),
                          mods);
        QApplication::sendEvent(&s, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, {8, 4}, Qt::ShiftModifier | Qt::AltModifier);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {8, 4}, Qt::NoModifier);
    EXPECT_EQ(log.take(), QStringList({"ValueChanged(67)", "ArrivedLast", "MouseDown(5)", "Click",
                                       "MouseUp(0)"}));

    // A drag by real moves: the thumb, grabbed at its centre, follows the pointer.
    send(QEvent::MouseButtonPress, Qt::LeftButton, {8, 8}, Qt::NoModifier); // on the thumb
    EXPECT_DOUBLE_EQ(s.ThumbTop(), 0.0);
    send(QEvent::MouseMove, Qt::NoButton, {8, 28}, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(s.ThumbTop(), 20.0);
    EXPECT_EQ(s.Value(), 47);
    send(QEvent::MouseMove, Qt::NoButton, {8, 58}, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(s.ThumbTop(), 50.0);
    EXPECT_EQ(s.Value(), 17);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {8, 58}, Qt::NoModifier);
    EXPECT_FALSE(s.Dragging());
    EXPECT_EQ(s.Value(), 17);
}

TEST(Slider, ZeroTravelNeitherFailsNorTakesAnInvalidValue) {
    mavSlider s;
    s.resize(16, 16); // no longer than its thumb
    s.setMin(5);
    s.setMax(9);
    s.setValue(7);
    EventLog log(s);
    EXPECT_NO_THROW({
        s.MouseDownAt(1, 0, 8, 8);
        s.MouseMoveAt(1, 0, 8, 40);
        s.MouseUpAt(1, 0, 8, 8);
    });
    EXPECT_EQ(s.Value(), 7);
    EXPECT_EQ(log.take(), QStringList({"MouseDown(0)", "Click", "MouseUp(0)"}));
}

TEST(Slider, PropertiesRoundTripThroughTheBag) {
    mavSlider original;
    original.resize(194, 16);
    makePositionSlider(original);
    original.setValue(1234);
    original.setBackColor(QColor(0, 0, 128));
    QImage thumb = solid(12, 12, QColor(255, 0, 0, 128)); // with transparency
    thumb.setPixel(3, 4, qRgba(10, 20, 30, 0));
    original.setSliderIcon(thumb);
    original.setEnabledFlag(false);

    MemoryPropertyBag bag;
    original.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"BackColor", "Enabled", "SliderIcon", "Orientation",
                                       "RailPicture", "RailStyle", "Max", "Value"}));
    // Through the stored text form, with keys in lower case as some hosts keep them.
    const MemoryPropertyBag stored = MemoryPropertyBag::fromText(bag.toText());
    MemoryPropertyBag lowered;
    for (const QString& key : stored.keys())
        lowered.WriteProperty(key.toLower(), stored.ReadProperty(key, {}), QVariant());

    mavSlider copy;
    copy.resize(194, 16);
    copy.ReadProperties(lowered);
    copy.Resize();
    EXPECT_EQ(copy.Value(), 1234);
    EXPECT_EQ(copy.Min(), 0);
    EXPECT_EQ(copy.Max(), 223853);
    EXPECT_EQ(copy.Orientation(), mavSlider::Horizontal);
    EXPECT_EQ(copy.RailStyle(), mavSlider::ByPicture);
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.BackColor(), QColor(0, 0, 128));
    EXPECT_EQ(copy.SliderIcon().convertToFormat(QImage::Format_ARGB32),
              thumb.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(copy.RailPicture(), original.RailPicture().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(copy.size(), original.size());
    EXPECT_DOUBLE_EQ(copy.ThumbLeft(), original.ThumbLeft());
    EXPECT_EQ(copy.surface(), original.surface());

    // Defaults are not stored, but the thumb picture always is.
    mavSlider fresh;
    MemoryPropertyBag freshBag;
    fresh.WriteProperties(freshBag);
    EXPECT_EQ(freshBag.keys(), QStringList({"SliderIcon"}));
    mavSlider loaded;
    loaded.setValue(3);
    loaded.ReadProperties(MemoryPropertyBag{}); // nothing stored: defaults, no thumb picture
    EXPECT_EQ(loaded.Value(), 0);
    EXPECT_EQ(loaded.Max(), 10);
    EXPECT_TRUE(loaded.SliderIcon().isNull());
}

TEST(Slider, RailStylesDrawTheirBevels) {
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));    // highlight
    palette.setColor(QPalette::Midlight, QColor(220, 220, 220)); // light
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));     // shadow
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));         // dark shadow
    const QRgb highlight = qRgb(255, 255, 255), light = qRgb(220, 220, 220),
               shadow = qRgb(128, 128, 128), dark = qRgb(0, 0, 0), face = qRgb(200, 200, 200);
    struct Case {
        int style;
        QRgb outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
    };
    const Case cases[] = {
        {mavSlider::Sunken, shadow, dark, light, highlight},
        {mavSlider::Raised, light, highlight, shadow, dark},
        {mavSlider::SunkenSoft, shadow, face, face, highlight},
        {mavSlider::RaisedSoft, highlight, face, face, shadow},
        {4, face, face, face, face},
    };
    QImage gallery(220, 30 * 7, QImage::Format_ARGB32);
    gallery.fill(Qt::white);
    QPainter painter(&gallery);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        mavSlider s;
        s.setPalette(palette);
        s.setBackColor(QColor(200, 200, 200));
        s.resize(200, 16);
        s.setOrientation(mavSlider::Horizontal);
        s.setRailStyle(c.style);
        s.setValue(10); // thumb at the right end, the rail's left part bare
        const QImage& img = s.surface();
        EXPECT_EQ(img.pixel(6, 6), c.outerTopLeft); // RailRect (6, 6, 194, 10)
        EXPECT_EQ(img.pixel(7, 7), c.innerTopLeft);
        EXPECT_EQ(img.pixel(20, 8), c.innerBottomRight);
        EXPECT_EQ(img.pixel(20, 9), c.outerBottomRight);
        EXPECT_EQ(img.pixel(6, 9), c.outerBottomRight); // the far corner belongs to it
        EXPECT_EQ(img.pixel(20, 5), face);
        EXPECT_EQ(img.pixel(20, 7), c.innerTopLeft);
        // The built-in thumb at Left 184.
        EXPECT_EQ(img.pixel(184, 0), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(185, 1), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(187, 5), qRgb(128, 128, 128));
        painter.drawImage(10, 10 + row++ * 30, img);
    }
    mavSlider picture;
    makePositionSlider(picture);
    picture.setValue(100000);
    painter.drawImage(10, 10 + row++ * 30, picture.surface());
    mavSlider vertical;
    vertical.resize(16, 83);
    vertical.Resize();
    vertical.setValue(7);
    painter.end();
    gallery.save(QStringLiteral("slider-gallery.png"));
    vertical.surface().save(QStringLiteral("slider-vertical.png"));
}

// Run with QT_SCALE_FACTOR=2 (CTest's .x2 cases): the control paints on the screen's own
// pixels, so pictures made for that ratio and the bevels keep their one-pixel edges.
TEST(SliderRatio, DrawsOnTheScreensPixels) {
    mavSlider s;
    const qreal ratio = s.devicePixelRatioF();
    if (ratio != 2)
        GTEST_SKIP() << "needs a screen of device pixel ratio 2";

    // A thumb made for ratio 2 whose pixels alternate: any scaling would blend them.
    QImage thumb(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            thumb.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    thumb.setDevicePixelRatio(2);
    QImage rail = solid(380, 20, QColor(40, 40, 200));
    rail.setDevicePixelRatio(2);
    s.setOrientation(mavSlider::Horizontal);
    s.setRailStyle(mavSlider::ByPicture);
    s.setRailPicture(rail);
    s.setSliderIcon(thumb);
    s.setMax(100);
    s.setValue(50);

    // Sizes stay logical: as the 190 × 10 rail and 16 × 16 thumb at ratio 1.
    EXPECT_EQ(s.size(), QSize(194, 16));
    EXPECT_EQ(s.ThumbWidth(), 16);
    const QImage& surface = s.surface();
    EXPECT_EQ(surface.devicePixelRatio(), 2);
    ASSERT_EQ(surface.size(), QSize(388, 32));
    const QPoint at(2 * int(std::lround(s.ThumbLeft())), 2 * int(std::lround(s.ThumbTop())));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(surface.pixel(at + QPoint(x, y)), thumb.pixel(x, y)) << x << "," << y;

    // An edge-style rail: two logical lines, each two screen pixels, and no blended colour.
    mavSlider edge;
    edge.resize(16, 83);
    edge.Resize();
    const QImage& bevel = edge.surface();
    ASSERT_EQ(bevel.size(), QSize(32, 166));
    const QPalette palette = edge.palette();
    // Across the sunken rail away from the thumb (x 6 .. 9): outer shadow line, inner dark-shadow
    // line, then the inner line's light right side, each two screen pixels wide.
    const int y = 40;
    const QRgb expected[] = {edge.BackColor().rgb(),
                             edge.BackColor().rgb(),
                             palette.color(QPalette::Dark).rgb(),
                             palette.color(QPalette::Dark).rgb(),
                             palette.color(QPalette::Shadow).rgb(),
                             palette.color(QPalette::Shadow).rgb(),
                             palette.color(QPalette::Midlight).rgb(),
                             palette.color(QPalette::Midlight).rgb()};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bevel.pixel(10 + x, y), expected[x]) << "screen pixel " << 10 + x;
}

// ---------------- Keyboard ----------------

namespace {

// An options-dialog slider (edge style, 16 × 83) or the play position's (picture rail).
void makeSlider(mavSlider& s, int orientation, int min, int max) {
    if (orientation == mavSlider::Vertical) {
        makeVertical(s, min, max);
    } else {
        makePositionSlider(s);
        if (min >= s.Max()) {
            s.setMax(max);
            s.setMin(min);
        } else {
            s.setMin(min);
            s.setMax(max);
        }
    }
}

} // namespace

TEST(SliderKeys, KeysMoveByTheirStepsAndRaiseWhatADragRaises) {
    constexpr int V = mavSlider::Vertical;
    constexpr int H = mavSlider::Horizontal;
    struct Case {
        int orientation, min, max, from;
        Qt::Key key;
        int to;
        const char* events; // none when the value stays
    };
    // Steps: a hundredth and a tenth of the range, rounded up: 656 and 6554 for the record
    // volume, 1 and 10 for the sound levels, 1 and 3 for the silence wait, 2239 and 22386 for
    // the play position.
    const Case cases[] = {
        {V, 0, 65535, 0, Qt::Key_Up, 656, "ValueChanged(656)"},
        {V, 0, 65535, 0, Qt::Key_Right, 656, "ValueChanged(656)"},
        {V, 0, 65535, 0, Qt::Key_PageUp, 6554, "ValueChanged(6554)"},
        {V, 0, 65535, 1000, Qt::Key_Down, 344, "ValueChanged(344)"},
        {V, 0, 65535, 1000, Qt::Key_Left, 344, "ValueChanged(344)"},
        {V, 0, 65535, 1000, Qt::Key_PageDown, 0, "ValueChanged(0) ArrivedFirst"},
        {V, 0, 65535, 65000, Qt::Key_Up, 65535, "ValueChanged(65535) ArrivedLast"},
        {V, 0, 65535, 1000, Qt::Key_End, 65535, "ValueChanged(65535) ArrivedLast"},
        {V, 0, 65535, 1000, Qt::Key_Home, 0, "ValueChanged(0) ArrivedFirst"},
        {V, 0, 65535, 65535, Qt::Key_Up, 65535, ""}, // at the ends nothing moves
        {V, 0, 65535, 65535, Qt::Key_PageUp, 65535, ""},
        {V, 0, 65535, 65535, Qt::Key_End, 65535, ""},
        {V, 0, 65535, 0, Qt::Key_Down, 0, ""},
        {V, 0, 65535, 0, Qt::Key_PageDown, 0, ""},
        {V, 0, 65535, 0, Qt::Key_Home, 0, ""},
        {V, -91, 0, -91, Qt::Key_Up, -90, "ValueChanged(-90)"},
        {V, -91, 0, -91, Qt::Key_PageUp, -81, "ValueChanged(-81)"},
        {V, -91, 0, -5, Qt::Key_PageUp, 0, "ValueChanged(0) ArrivedLast"},
        {V, -91, 0, -50, Qt::Key_Home, -91, "ValueChanged(-91) ArrivedFirst"},
        {V, 1, 30, 1, Qt::Key_PageUp, 4, "ValueChanged(4)"},
        {V, 1, 30, 2, Qt::Key_Down, 1, "ValueChanged(1) ArrivedFirst"},
        {H, 0, 223853, 0, Qt::Key_Right, 2239, "ValueChanged(2239)"},
        {H, 0, 223853, 100000, Qt::Key_PageDown, 77614, "ValueChanged(77614)"},
        {H, 0, 223853, 100000, Qt::Key_Left, 97761, "ValueChanged(97761)"},
        {H, 0, 223853, 100000, Qt::Key_End, 223853, "ValueChanged(223853) ArrivedLast"},
        {H, 0, 223853, 223853, Qt::Key_Right, 223853, ""},
        {H, 0, 10, 0, Qt::Key_PageUp, 1, "ValueChanged(1)"},
        {H, 0, 10, 0, Qt::Key_Left, 0, ""},
        {H, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max(), 0, Qt::Key_PageUp,
         322122548, "ValueChanged(322122548)"}, // a range past 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.orientation == V ? "vertical " : "horizontal ") << c.min << ".." << c.max
                     << " from " << c.from << " key " << QTest::toString(c.key));
        mavSlider s;
        makeSlider(s, c.orientation, c.min, c.max);
        s.setValue(c.from);
        EventLog log(s);
        QTest::keyClick(&s, c.key);
        EXPECT_EQ(s.Value(), c.to);
        EXPECT_EQ(log.take().join(QLatin1Char(' ')).toStdString(), c.events);
        // The thumb stands where the value puts it, drawn there: up the rail of a vertical
        // slider (67 px of travel) and to the right of a horizontal one (178 px) for a larger
        // value.
        const double along = (double(c.to) - c.min) / (double(c.max) - c.min);
        if (c.orientation == V)
            EXPECT_FLOAT_EQ(s.ThumbTop(), float(67 - along * 67));
        else
            EXPECT_FLOAT_EQ(s.ThumbLeft(), float(along * 178));
        mavSlider placed;
        makeSlider(placed, c.orientation, c.min, c.max);
        placed.setValue(c.to);
        EXPECT_EQ(s.surface(), placed.surface());
    }
}

// Records the keys that a window receives from its children.
struct KeyWindow : QWidget {
    QList<int> keys;
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() < Qt::Key_Shift || event->key() > Qt::Key_Alt) // not a modifier
            keys << event->key();
    }
};

TEST(SliderKeys, ChordsAndOtherKeysGoToTheWindowAndRefusedMovesChangeNothing) {
    KeyWindow window;
    auto* s = new mavSlider(&window); // owned by the window
    makeVertical(*s, 0, 65535);
    s->setValue(1000);
    EventLog log(*s);

    // Shortcut chords and other keys go on to the window; Shift and the keypad do not
    // matter.
    QTest::keyClick(s, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(s, Qt::Key_Home, Qt::AltModifier);
    QTest::keyClick(s, Qt::Key_Space);
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_EQ(window.keys, QList<int>({Qt::Key_Up, Qt::Key_Home, Qt::Key_Space, Qt::Key_Escape}));
    EXPECT_EQ(s->Value(), 1000);
    QTest::keyClick(s, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(s, Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_EQ(s->Value(), 2312);
    EXPECT_EQ(log.take().size(), 2);

    // A Max lowered below Value: a step up stays, a step down comes into the range.
    s->setMax(500);
    QTest::keyClick(s, Qt::Key_Up);
    EXPECT_EQ(s->Value(), 2312);
    EXPECT_TRUE(log.take().isEmpty());
    QTest::keyClick(s, Qt::Key_Down);
    EXPECT_EQ(s->Value(), 500);
    EXPECT_EQ(log.take(), QStringList({"ValueChanged(500)", "ArrivedLast"}));
    s->setMax(65535);

    // Enabled False takes no keys, as it takes no mouse; nor does a slider in mid-drag, whose
    // thumb follows the pointer. The keys stay the slider's all the same.
    s->setEnabledFlag(false);
    QTest::keyClick(s, Qt::Key_Up);
    s->setEnabledFlag(true);
    s->MouseDownAt(1, 0, 8, s->ThumbTop() + 8);
    QTest::keyClick(s, Qt::Key_End);
    s->MouseUpAt(1, 0, 8, s->ThumbTop() + 8);
    EXPECT_EQ(s->Value(), 500);
    EXPECT_EQ(log.take(), QStringList({"MouseDown(0)", "Click", "MouseUp(0)"}));
    EXPECT_EQ(window.keys.size(), 4);
    QTest::keyClick(s, Qt::Key_End);
    EXPECT_EQ(s->Value(), 65535);
}

TEST(SliderKeys, TabAndAClickReachTheSliderAndAFrameShowsItsFocusOverTheSkin) {
    QWidget window;
    auto* before = new QLineEdit(&window); // all owned by the window
    auto* s = new mavSlider(&window);
    auto* after = new QLineEdit(&window);
    s->move(0, 30);
    makeVertical(*s, 0, 65535);
    after->move(0, 120);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    const QImage skin = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(skin, s->surface().convertToFormat(QImage::Format_RGB32));

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(s->hasFocus());
    QTest::keyClick(s, Qt::Key_Up); // the keys reach it through the window
    EXPECT_EQ(s->Value(), 656);
    const QImage focused = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = s->palette().color(QPalette::Highlight).rgb();
    for (const QPoint at : {QPoint(0, 0), QPoint(15, 40), QPoint(7, 82), QPoint(0, 60)})
        EXPECT_EQ(focused.pixel(at), highlight) << at.x() << "," << at.y();
    EXPECT_EQ(focused.pixel(8, 40), s->surface().pixel(8, 40)); // inside, the skin
    EXPECT_EQ(s->surface().pixel(0, 0), s->BackColor().rgb());  // the surface has no frame

    QTest::keyClick(s, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(s->grab().toImage().convertToFormat(QImage::Format_RGB32),
              s->surface().convertToFormat(QImage::Format_RGB32));
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_TRUE(s->hasFocus());

    after->setFocus();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(8, 40));
    EXPECT_TRUE(s->hasFocus());

    // A window that keeps its slider out of the Tab order still can.
    s->setFocusPolicy(Qt::NoFocus);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}

// ---------------- Accessibility ----------------

TEST(SliderAccessibility, ASliderWithItsValueNameAndState) {
    QWidget window;
    auto* s = new mavSlider(&window); // owned by the window
    makeVertical(*s, -91, 0);
    s->setAccessibleName(QStringLiteral("Sound level that starts recording"));
    window.show();

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(s);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), "Sound level that starts recording");
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue(), -91);
    EXPECT_EQ(value->minimumValue(), -91);
    EXPECT_EQ(value->maximumValue(), 0);
    EXPECT_EQ(value->minimumStepSize(), 1);
    s->setValue(-40);
    EXPECT_EQ(value->currentValue(), -40);

    EXPECT_TRUE(face->state().focusable);
    EXPECT_FALSE(face->state().disabled);
    EXPECT_FALSE(face->state().readOnly);
    s->setEnabledFlag(false); // the level display: shown, not moved
    EXPECT_TRUE(face->state().readOnly);
    EXPECT_FALSE(face->state().disabled);
    s->setEnabledFlag(true);
    s->setEnabled(false);
    EXPECT_TRUE(face->state().disabled);
    s->setEnabled(true);
    s->hide();
    EXPECT_TRUE(face->state().invisible);

    // A program's own kind of slider is one too.
    struct OwnSlider : mavSlider {};
    OwnSlider own;
    QAccessibleInterface* ownFace = QAccessible::queryAccessibleInterface(&own);
    ASSERT_NE(ownFace, nullptr);
    EXPECT_EQ(ownFace->role(), QAccessible::Slider);
    EXPECT_NE(ownFace->valueInterface(), nullptr);
}

TEST(SliderAccessibility, AValueSetByAToolIsAUsersMove) {
    mavSlider s;
    makeVertical(s, 0, 65535);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(&s)->valueInterface();
    ASSERT_NE(value, nullptr);
    EventLog log(s);

    struct Case {
        QVariant set;
        int value;
        const char* events;
    };
    const Case cases[] = {
        {QVariant(1000.0), 1000, "ValueChanged(1000)"}, // AT-SPI sends doubles
        {QVariant(1000), 1000, ""},                     // the same value: nothing
        {QVariant(2000.5), 2000, "ValueChanged(2000)"}, // a half to the even neighbour
        {QVariant(1e12), 65535, "ValueChanged(65535) ArrivedLast"},
        {QVariant(-3), 0, "ValueChanged(0) ArrivedFirst"},
        {QVariant(std::nan("")), 0, ""},
        {QVariant(QStringLiteral("loud")), 0, ""},
        {QVariant(), 0, ""},
        {QVariant(QStringLiteral("300")), 300, "ValueChanged(300)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.toString().toStdString());
        value->setCurrentValue(c.set);
        EXPECT_EQ(s.Value(), c.value);
        EXPECT_EQ(log.take().join(QLatin1Char(' ')).toStdString(), c.events);
        mavSlider placed;
        makeVertical(placed, 0, 65535);
        placed.setValue(c.value);
        EXPECT_DOUBLE_EQ(s.ThumbTop(), placed.ThumbTop());
    }
    // A slider that takes no moves takes none from a tool either.
    s.setEnabledFlag(false);
    value->setCurrentValue(4000);
    s.setEnabledFlag(true);
    s.setEnabled(false);
    value->setCurrentValue(4000);
    EXPECT_EQ(s.Value(), 300);
    EXPECT_TRUE(log.take().isEmpty());
}
