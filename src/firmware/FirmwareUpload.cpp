/*
 * Drives a firmware upload through DeviceCommands. upload() writes the image as a stream in its
 * block size, turning link failures and cancellations into IncompleteUpload, and then sends the
 * closing request. uploadOfferingRepeat() runs upload() again for as long as the user agrees.
 */
#include "firmware/FirmwareUpload.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"BinToHex", "NeuplnyObraz",
     "Nahrávání bylo přerušeno: ELVOR má v paměti neúplný obraz firmwaru a nahrávání je třeba zopakovat od "
     "začátku.\n%1"},
    {"BinToHex", "OpakovatNahravani", "Opakovat nahrávání od začátku?"},
};

QString binText(const char *key)
{
    return registeredText(QStringLiteral("BinToHex"), QLatin1String(key));
}

} // namespace

void FirmwareUpload::upload(const FirmwareImage &image, quint32 options)
{
    try {
        commands_.writeStream(XUpdater, options & FirmwareImage::AllOptions, image.bytes(), image.blockSize());
    } catch (const IncompleteUpload &) {
        throw;
    } catch (const LinkError &e) {
        throw IncompleteUpload(binText("NeuplnyObraz").arg(e.message()));
    } catch (const TransferCancelled &e) {
        throw IncompleteUpload(binText("NeuplnyObraz").arg(e.message()));
    }
    // Ends the loading; the device starts the new image. Its answer carries nothing for us.
    commands_.readBlock(XUpdater, 0);
}

bool FirmwareUpload::uploadOfferingRepeat(const FirmwareImage &image, quint32 options, Prompter &prompter)
{
    for (;;) {
        try {
            upload(image, options);
            return true;
        } catch (const IncompleteUpload &e) {
            const QString question = e.message() + QStringLiteral("\n\n") + binText("OpakovatNahravani");
            if (prompter.ask(Prompter::Icon::Warning, question, Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
                return false;
        }
    }
}

void FirmwareUpload::bootReset()
{
    // Sends the same request that ends a normal upload.
    commands_.readBlock(XUpdater, 0);
}

} // namespace elvor
