/*
 * Holds the one shared image as a function-local static created on first use.
 */
#include "paramfile/DeviceStateImage.h"

namespace elvor {

DeviceStateImage &deviceStateImage()
{
    static DeviceStateImage image;
    return image;
}

} // namespace elvor
