#pragma once

#include "model/DeviceIdentity.h"
#include "paramfile/DeviceStateImage.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
};

// Reads the shape. The output probes treat errors as absence; any other error passes on.
DeviceShape readDeviceShape(DeviceCommands &commands);

// The groups of a load, in the order they are written.
enum LoadGroup : int {
    GroupSettings = 0, GroupCircuitName, GroupMenu1, GroupMenu2, GroupMenu3, GroupMessages,
    GroupCurrent1, GroupPulse1, GroupCurrent2, GroupPulse2, GroupMbusA, GroupMbusB, GroupModbusA,
    GroupModbusB, GroupUserConstants, GroupArchive,
};
constexpr int LoadGroupCount = 16;

// The item text of a group (language section SetParamELVOR) with the file's and the device's
// numbers, and the rule that offers it: a group fits only a device of the same shape as the one
// the file came from.
QString loadGroupText(int group, const DeviceStateImage &file, const DeviceShape &device);
bool loadGroupEnabled(int group, const DeviceStateImage &file, const DeviceShape &device);

// "Security NO" / "Security YES".
QString securityText(const DeviceIdentity &identity);

// Loading chosen groups of a parameter file into the connected device.
class ParameterLoad {
public:
    enum class Result { NotRun, Ok, Err };

    // image: the program's state image (the file is read into it).
    ParameterLoad(DeviceCommands &commands, DeviceStateImage &image);

    // The set-up: the device's shape, then the file into the image. A device error or a
    // conversion error of the file passes on before anything is written; the image then is as
    // it was.
    void prepare(const QString &path);

    const DeviceShape &device() const { return device_; }
    const DeviceStateImage &file() const { return image_; }
    QString groupText(int group) const { return loadGroupText(group, image_, device_); }
    bool groupEnabled(int group) const { return loadGroupEnabled(group, image_, device_); }

    // The progress window's caption while the archive blocks are erased.
    void setProgressCaption(std::function<void(const QString &)> caption) { caption_ = std::move(caption); }

    // Writes the ticked groups that are enabled, in group order. When the archive group is among
    // them, the two questions come first; unless they are answered Yes and No, nothing at all is
    // written and the result is empty. Each group's write is isolated: its failure marks Err and
    // the next group is tried. `afterGroup` is called after each group (the dialog repaints).
    std::optional<QList<Result>> run(const QSet<int> &ticked, Prompter &prompter,
                                     const std::function<void(int, Result)> &afterGroup = {});
    // The memo of the dialog: 19 lines, line i "OK" or "Err" for a group written.
    static QStringList memoLines(const QList<Result> &results);

    // One group's write; errors pass on. The archive group asks whether to keep the device's
    // archive names.
    void writeGroup(int group, Prompter &prompter);

private:
    void writeArchive(Prompter &prompter);

    DeviceCommands &commands_;
    DeviceStateImage &image_;
    DeviceShape device_;
    std::function<void(const QString &)> caption_;
};

} // namespace elvor
