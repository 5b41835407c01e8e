/*
 * Pulls a saved window placement back inside a screen of the given client size.
 */
#include "protocol/ProtocolSettings.h"

#include <algorithm>

namespace elvor {

namespace {
int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(v, std::max(lo, hi))); }
} // namespace

ProtocolPlacement clampProtocolPlacement(ProtocolPlacement p, int w, int h)
{
    p.top = clampTo(p.top, 0, h - 30);
    p.left = clampTo(p.left, 0, w - 30);
    p.height = clampTo(p.height, 20, h);
    p.width = clampTo(p.width, 20, w);
    return p;
}

} // namespace elvor
