#pragma once

#include "archive/Balance.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace elvor {

struct Settings;
class DeviceCommands;
class BalanceBarChart;

// The balance window ("Bilance", language section Bilance): the device's balance archive page by
// page, as stored sums or as increases over each period, with the bar chart, the export of the
// shown page and the layout dialog. Modal.
class TDBilance : public QDialog {
    Q_OBJECT
public:
    TDBilance(Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);

    // The caption of the progress window while a page is read ("Vyčtení Bilancí - hodiny").
    void setProgressCaption(std::function<void(const QString &)> caption) { progressCaption_ = std::move(caption); }

    // Opening: sum names, grids, the layout and the hours page. Link and device errors pass on.
    void load();
    // Reads page p in the format of CBFormat (stepping down on 16 or 17). Errors pass on; the
    // page then keeps its rows and flags.
    void loadPage(int page);

    int activePage() const;
    const BalancePageData &page(int p) const { return pages_[size_t(p)]; }
    const BalanceLayout &layout() const { return layout_; }
    const QStringList &names() const { return names_; }
    BalancePeriod period() const { return period_; }

    QComboBox *CBFormat;
    QPushButton *BRefresh;
    QPushButton *BAll;
    QPushButton *BDelta;
    QPushButton *BGraf;
    QPushButton *BNastavit;
    QPushButton *BUlozit;
    QComboBox *CBSeparator;
    QTabWidget *PageControl;
    std::array<QTableWidget *, BalancePageCount> grids{};

public Q_SLOTS:
    void BRefreshClick();
    void BAllClick();
    void BDeltaClick();
    void BGrafClick();
    void BNastavitClick();
    void BUlozitClick();

private:
    void pageChanged(int index);
    void showPage(int p);
    void updateButtons(bool afterToggle);
    void reloadActive();

    Settings &settings_;
    DeviceCommands &commands_;
    std::function<void(const QString &)> progressCaption_;
    QStringList names_;
    BalanceLayout layout_;
    std::array<BalancePageData, BalancePageCount> pages_;
    BalancePeriod period_;
    bool opening_ = false;
};

// The bar chart of the increases of the active page ("Bilance - Graf", section BilanceGraf).
class TDBilanceGraf : public QDialog {
    Q_OBJECT
public:
    TDBilanceGraf(const BalancePageData &page, const QStringList &names, QWidget *parent = nullptr);

    QComboBox *CBHodnota;
    BalanceBarChart *Chart;

    // Draws sum i (from 0) in the colour of its entry of the colour table.
    void showSum(int sum);
    // Rows left out of the last drawing for a time that is no date or an increase that is no number.
    int skipped() const { return skipped_; }

private:
    BalancePageData page_;
    QStringList names_;
    int skipped_ = 0;
};

// The layout dialog ("Bilance - rozdělení", section BilanceNastaveni): the record counts of the
// pages, their sum and the storing hour, which it writes back with the counts as they were read.
class TDBilanceNastaveni : public QDialog {
    Q_OBJECT
public:
    TDBilanceNastaveni(DeviceCommands &commands, BalanceLayout &layout, QWidget *parent = nullptr);

    std::array<QLabel *, BalancePageCount> counts{};
    QLabel *LZaznamu;
    QSpinBox *SBCasUkladani;
    QPushButton *BNastavit;

public Q_SLOTS:
    void BNastavitClick();

private:
    DeviceCommands &commands_;
    BalanceLayout &layout_;
};

} // namespace elvor
