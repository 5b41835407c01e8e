#pragma once

namespace elvor {

// Window placement of the protocol window (MPol: PTop, PLeft, PHeight, PWidth) and of the
// measurement window (MTop, MLeft), pulled back onto a screen of the given client size so that
// at least 30 pixels of the window stay visible: top 0..H-30, left 0..W-30, height 20..H,
// width 20..W.
struct ProtocolPlacement {
    int top = 0, left = 0, height = 630, width = 400;
};
ProtocolPlacement clampProtocolPlacement(ProtocolPlacement p, int screenWidth, int screenHeight);

// Precision of computed values in the protocol tables: the extra decimals + 10.
inline int computedPrecision(int plusDecimals) { return plusDecimals + 10; }

} // namespace elvor
