#pragma once

#include "model/DeviceIdentity.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace elvor {

class DeviceCommands;
class Prompter;

// The shape of the connected device that decides which groups of a parameter file fit it.
struct DeviceShape {
    DeviceIdentity identity;
    int menuEntries = 0;      // P: lines of 12/0x44000000
    int messages = 0;         // M: lines of 13/0x40000000
    int userConstants = 0;    // U: lines of 10/0x40000000
    int telegramItems = 0;    // T: lines of 8/0x40000000 (M-Bus and Modbus lists alike)
    OutputKind output1 = OutputKind::None;
    bool output1Newer = false;
    OutputKind output2 = OutputKind::None;
    quint32 archiveMemory = 0;   // a reply that is not 4 bytes long counts as 0
    // Lengths of the device's lists that values of a file index; -1 when the device did not
    // answer (the device then judges the value itself).
    int languages = -1;          // 9/0: display languages
    int encodings = -1;          // 9/0x40000000: text encodings
    int instantVariables = -1;   // 25/0x40000000: what a current output shows
    int sums = -1;               // 21/0: what a pulse output counts
    int periodUnits = -1;        // 6/0x24000000: units of the archive periods
};

// Reads the shape. The output probes and the list lengths treat errors as absence; any other
// error passes on.
DeviceShape readDeviceShape(DeviceCommands &commands);

// The item text of a group (language section SetParamELVOR) with the file's and the device's
// numbers, and the rule that offers it: a group fits only a device of the same shape as the one
// the file came from.
QString loadGroupText(int group, const DeviceStateImage &file, const DeviceShape &device);
bool loadGroupEnabled(int group, const DeviceStateImage &file, const DeviceShape &device);
// Why a group that fits the device still cannot be loaded: the file does not hold it whole
// (report), or it holds a value the device does not accept (an index beyond the device's list, a
// record count the archive cannot have). Empty when nothing stands in the way.
QString loadGroupRefusal(int group, const DeviceStateImage &file, const ParameterFileReport &report,
                         const DeviceShape &device);

// "Security NO" / "Security YES".
QString securityText(const DeviceIdentity &identity);

// Loading chosen groups of a parameter file into the connected device.
class ParameterLoad {
public:
    enum class Result { NotRun, Ok, Err };

    // image: the program's state image (the file is read into it).
    ParameterLoad(DeviceCommands &commands, DeviceStateImage &image);

    // The set-up: the device's shape, then the file into the image. A device error or an error
    // of the file passes on before anything is written; the image then is as it was.
    void prepare(const QString &path);

    const DeviceShape &device() const { return device_; }
    const DeviceStateImage &file() const { return image_; }
    QString groupText(int group) const { return loadGroupText(group, image_, device_); }
    // A group is offered when it fits the device and nothing refuses it.
    bool groupEnabled(int group) const;
    // Why a group is not offered: the file lacks it, or it fits the device but holds a value the
    // device does not take. Empty for an offered group and for one that merely does not fit the
    // device (its text shows the difference).
    QString groupRefusal(int group) const;

    // The progress window's caption while the archive blocks are erased.
    void setProgressCaption(std::function<void(const QString &)> caption) { caption_ = std::move(caption); }

    // Writes the ticked groups that are enabled, in group order. When the archive group is among
    // them, the two questions come first; unless they are answered Yes and No, nothing at all is
    // written and the result is empty. Each group's write is isolated: its failure marks Err and
    // the next group is tried. `afterGroup` is called after each group (the dialog repaints).
    std::optional<QList<Result>> run(const QSet<int> &ticked, Prompter &prompter,
                                     const std::function<void(int, Result)> &afterGroup = {});
    // Why a group of the last run failed: the error's text and, for an error reply of the device,
    // its return code (0 for any other error).
    struct Failure {
        QString message;
        int returnCode = 0;
    };
    const Failure &failure(int group) const { return failures_[size_t(group)]; }
    // The memo of the dialog: 19 lines, line i "OK" or "Err" for a group written.
    static QStringList memoLines(const QList<Result> &results);

    // One group's write; errors pass on. The archive group asks whether to keep the device's
    // archive names.
    void writeGroup(int group, Prompter &prompter);

private:
    void writeArchive(Prompter &prompter);
    QByteArray withFileFields(quint8 code, quint32 subcode, const QByteArray &file, const QByteArray &mask);

    DeviceCommands &commands_;
    DeviceStateImage &image_;
    DeviceShape device_;
    ParameterFileReport report_;
    std::array<Failure, LoadGroupCount> failures_;
    std::function<void(const QString &)> caption_;
};

} // namespace elvor
