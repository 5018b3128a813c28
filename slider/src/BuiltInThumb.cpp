/*
 * Turns a table of letters, one per pixel, into a new 16 × 16 image on each call.
 */
#include "BuiltInThumb.h"

namespace tamlet {

QImage makeBuiltInThumb() {
    static const char* const kRows[16] = {
        "KKKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWLK", "KWLLLLLLLLLLLLDK", "KWLDDDDDDDDDLLDK",
        "KWLDLLLLLLLLWLDK", "KWLDLDLDLDLLWLDK", "KWLDLLDLDLDLWLDK", "KWLDLDLDLDLLWLDK",
        "KWLDLLDLDLDLWLDK", "KWLDLDLDLDLLWLDK", "KWLDLLDLDLDLWLDK", "KWLDLLLLLLLLWLDK",
        "KWLLWWWWWWWWWLDK", "KWLLLLLLLLLLLLDK", "KLDDDDDDDDDDDDDK", "KKKKKKKKKKKKKKKK"};
    // The loops read exactly 16 rows of 16 letters, so the table, the image and both bounds must
    // change together.
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Black stands for 'K', which has no case of its own. qRgb gives full opacity, so the
            // thumb covers the rail beneath it.
            QRgb colour = qRgb(0, 0, 0);
            switch (kRows[y][x]) {
            case 'D':
                colour = qRgb(128, 128, 128);
                break;
            case 'L':
                colour = qRgb(192, 192, 192);
                break;
            case 'W':
                colour = qRgb(255, 255, 255);
                break;
            default:
                break;
            }
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

} // namespace tamlet
