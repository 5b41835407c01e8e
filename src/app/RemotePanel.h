#pragma once

#include "archive/Balance.h"
#include "config/UserMenuRecord.h"
#include "views/DisplayReading.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace elvor {

class DeviceCommands;

// The remote panel: the PC as a full-screen operator panel for one device. Its pages in order.
enum PanelPage : int {
    PanelUser = 0, PanelOperating, PanelBalance, PanelDiagnostics, PanelSums, PanelConfig, PanelService, PanelSchema
};
constexpr int PanelPageCount = 8;
// The tab texts ("Uživatel", " Provoz ", …), language section Panel.
QString panelPageTitle(int page);
// The page `delta` steps away, wrapping around at both ends.
int panelStepPage(int page, int delta);

// The schema's configuration, the file "panel.ini" beside the program: section OP the indexes of
// the instantaneous variables shown in the schema's value fields, section SUM the indexes of the
// sums, section Schema key popis the schema's caption. Missing keys give 0 and an empty caption.
struct PanelSchemaConfig {
    static constexpr int VariableCount = 7;
    static constexpr int SumCount = 3;
    // teploPara, prutokPara, teplotaPara, tlakPara, teploKond, prutokKond, teplotaKond
    std::array<int, VariableCount> variables{};
    // energiePara, prutokPara, energie2
    std::array<int, SumCount> sums{};
    QString caption;

    static const char *variableKey(int i);
    static const char *sumKey(int i);
    // A missing file gives the defaults; a file that cannot be read throws InputError.
    static PanelSchemaConfig load(const QString &path);
};
// "panel.ini" in the program's folder.
QString panelIniPath();

// The panel's exit password against the one of the settings ([Panel] Heslo). Compared over every
// byte whatever the first difference, so the time taken tells nothing about the password.
bool panelPasswordMatches(const QString &typed, const QString &expected);

// Entering the balance page reloads the balance only when the last reload is older than 15
// minutes (or never happened, or the PC clock went back before it).
class PanelBalanceSchedule {
public:
    static constexpr qint64 ReloadAfterSecs = 15 * 60;
    bool due(const QDateTime &now) const;
    void reloaded(const QDateTime &now) { last_ = now; }
    std::optional<QDateTime> last() const { return last_; }

private:
    std::optional<QDateTime> last_;
};

// The balance as the panel shows it: one table per page, each with two or more records in the
// increase view.
struct PanelBalanceData {
    QStringList names;
    BalanceLayout layout;
    std::array<BalancePageData, BalancePageCount> pages;
    int format = 6;
};

// Row texts of the schema: the values at the configured indexes (empty where the device has no
// such value).
struct PanelSchemaValues {
    std::array<QString, PanelSchemaConfig::VariableCount> variables;
    std::array<QString, PanelSchemaConfig::SumCount> sums;
};

// What the panel reads for its pages. Link and device errors pass on; the window shows them on
// its indicator and tries again on the next tick.
class RemotePanelReader {
public:
    explicit RemotePanelReader(DeviceCommands &commands) : commands_(commands) {}

    QString readClock();
    // User menu 1 in the keyboard's order: for entry e the lines 2e − 2 and 2e − 1 of the two-line
    // operating pages. The menu is read in the XOR form and, on a device without it (16 or 52), in
    // the pair form, which is then kept for later reads. A damaged menu gives the entries found
    // before the damage.
    PageColumns readUserPage();
    // The two-line pages of an operating, service or configuration subcode.
    PageColumns readPages(quint32 subcode);
    // Names and values of the sums: format 6 where the device has it, else the next smaller one.
    struct Sums {
        QStringList names;
        QStringList values;
        int format = 6;
    };
    Sums readSums();
    PanelSchemaValues readSchema(const PanelSchemaConfig &config);
    QStringList readMessages();
    // One byte to command 13, subcode 0.
    void clearMessages();
    // Names, layout and all five pages (format 6, falling back like the sums).
    PanelBalanceData readBalance();

private:
    DeviceCommands &commands_;
    UserMenuRecord::Form menuForm_ = UserMenuRecord::Form::Xor;
};

} // namespace elvor
