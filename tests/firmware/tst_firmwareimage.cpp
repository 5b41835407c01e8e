/*
 * Checks how FirmwareImage reads a firmware file's bytes. fromBytes either accepts them or throws
 * InputError, depending on the family and variant header bytes and the length. An accepted image
 * reports a kind text, a block size, an upload request count and option words derived from the
 * header's option byte. Each data table feeds the slot of the same name through QFETCH. makeImage
 * from the shared fixtures builds the bytes. load is exercised only for a file that does not
 * exist.
 */
#include "firmware/FirmwareImage.h"
#include "base/Errors.h"
#include "firmware/FirmwareFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestFirmwareImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows that expect a refusal leave kind empty and put 0 in blockSize. The header slot ignores
    // that 0.
    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");        // empty: refused
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QString>("reason");      // first line of the refusal
        // For family '9' the variant byte does not matter: 'Z' still gives kind "9" and 3840-byte
        // blocks.
        QTest::newRow("9, any variant") << makeImage(5000, '9', 'Z') << "9" << 3840 << "";
        QTest::newRow("K blank") << makeImage(5000, 'K', ' ') << "K" << 3840 << "";
        // Only the 'D' variant of family 'K' shortens the block, from 3840 to 3696 bytes, and
        // appends the letter to the kind.
        QTest::newRow("K D") << makeImage(5000, 'K', 'D') << "KD" << 3696 << "";
        QTest::newRow("K X refused with the fixed text") << makeImage(5000, 'K', 'X') << "" << 0
                                                         << "Nekompatibilni BIN soubor";
        QTest::newRow("lower-case k") << makeImage(5000, 'k', ' ') << "" << 0 << "Nekompatibilní BIN soubor";
        QTest::newRow("zero family") << makeImage(5000, '\0', ' ') << "" << 0 << "Nekompatibilní BIN soubor";
        // 192 bytes is the shortest length accepted. The next row shows that 191 bytes is refused
        // with the size message.
        QTest::newRow("header just fits") << makeImage(192, '9') << "9" << 3840 << "";
        // left(191) caps the array at 191 bytes whatever makeImage returns for that length.
        QTest::newRow("too short for the header") << makeImage(191, '9').left(191) << "" << 0
                                                  << "Soubor nemá očekávanou velikost!";
        QTest::newRow("empty file") << QByteArray() << "" << 0 << "Soubor nemá očekávanou velikost!";
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(int, blockSize);
        QFETCH(QString, reason);
        // An empty kind marks a refusal row, so fromBytes must throw.
        if (kind.isEmpty()) {
            try {
                FirmwareImage::fromBytes(bytes);
                // QFAIL is reached only if fromBytes returned normally.
                QFAIL("the image was accepted");
            } catch (const InputError &e) {
                // The refusal names the reason on its second line: the byte or the size.
                QCOMPARE(e.message().section(QLatin1Char('\n'), 0, 0), reason);
                // The message must also have a second line, so a single-line message with the
                // right heading still fails.
                QVERIFY(e.message().contains(QLatin1Char('\n')));
            }
            // Returning here keeps refusal rows away from the checks on an accepted image.
            return;
        }
        const FirmwareImage image = FirmwareImage::fromBytes(bytes);
        QCOMPARE(image.kindText(), kind);
        QCOMPARE(image.blockSize(), blockSize);
        // The accepted image keeps the input bytes unchanged, header included.
        QCOMPARE(image.bytes(), bytes);
    }

    // The expected count is size / blockSize rounded down, plus one. An exact multiple therefore
    // ends with an empty request. Example: 7680 / 3840 = 2, plus 1 gives 3.
    void requestsOfAnUpload_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<char>("variant");
        QTest::addColumn<int>("requests");
        QTest::newRow("one block exactly: full block and the empty one") << 3840 << ' ' << 2;
        QTest::newRow("two blocks exactly") << 7680 << ' ' << 3;
        QTest::newRow("one byte more") << 3841 << ' ' << 2;
        QTest::newRow("shorter than a block") << 1000 << ' ' << 1;
        QTest::newRow("KD two blocks exactly") << 2 * 3696 << 'D' << 3;
        // 262144 / 3840 = 68 full blocks, plus a 1024-byte remainder request, gives 69.
        QTest::newRow("256 kB") << 256 * 1024 << ' ' << 69;
    }
    void requestsOfAnUpload()
    {
        QFETCH(int, size);
        QFETCH(char, variant);
        QFETCH(int, requests);
        QCOMPARE(FirmwareImage::fromBytes(makeImage(size, 'K', variant)).requestCount(), requests);
    }

    // Option bits 1 to 6 of the byte appear shifted into the top byte of the 32-bit word. For
    // example, 0x10 becomes 0x10000000 and 0x06 becomes 0x06000000. Bit 7 locks the choice, and
    // bit 0 contributes nothing.
    void optionByte_data()
    {
        QTest::addColumn<int>("optionByte");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<quint32>("preset");
        QTest::addColumn<quint32>("chosen");
        QTest::addColumn<quint32>("sent");
        QTest::newRow("nothing preset, user adds test and converter")
            << 0x00 << true << 0u << 0x06000000u << 0x06000000u;
        QTest::newRow("FRAM preset stays whatever the user chose")
            << 0x10 << true << 0x10000000u << 0u << 0x10000000u;
        // 0x30000000 is bits 4 and 5. The user's choice of these is dropped, so nothing is sent.
        QTest::newRow("user cannot add FRAM or external data")
            << 0x00 << true << 0u << 0x30000000u << 0u;
        // With 0x86, bit 7 makes the options read-only and bits 1 and 2 give the preset
        // 0x06000000. The chosen 0x48000000 is ignored entirely.
        QTest::newRow("bit 7 set: the image decides all six")
            << 0x86 << false << 0x06000000u << 0x48000000u << 0x06000000u;
        QTest::newRow("all six preset") << 0x7E << true << 0x7E000000u << 0x7E000000u << 0x7E000000u;
        QTest::newRow("bit 0 means nothing") << 0x01 << true << 0u << 0u << 0u;
    }
    void optionByte()
    {
        QFETCH(int, optionByte);
        QFETCH(bool, editable);
        QFETCH(quint32, preset);
        QFETCH(quint32, chosen);
        QFETCH(quint32, sent);
        // The option byte is the fourth makeImage argument; a 400-byte family-9 image clears the
        // 192-byte minimum.
        const FirmwareImage image = FirmwareImage::fromBytes(makeImage(400, '9', ' ', quint8(optionByte)));
        QCOMPARE(image.optionsEditable(), editable);
        QCOMPARE(image.presetOptions(), preset);
        QCOMPARE(image.uploadOptions(chosen), sent);
    }

    void missingFileIsNamed()
    {
        // A fresh temporary directory is empty, so none.bin cannot exist in it.
        QTemporaryDir dir;
        try {
            FirmwareImage::load(dir.filePath(QStringLiteral("none.bin")));
            QFAIL("a missing file was loaded");
        } catch (const InputError &e) {
            // Here the whole message is compared, not just its first line as in header.
            QCOMPARE(e.message(), QStringLiteral("Soubor s tímto jménem neexistuje"));
        }
    }
};

// The class is declared in this .cpp, so its moc output is included below for Q_OBJECT to link.
QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
