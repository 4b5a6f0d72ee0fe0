#pragma once

#include "platform/report/ReportItems.h"
#include "platform/report/ReportPage.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class ReportPipeline;
class ReportBody;

enum class ReportBandKind {
    Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter
};

class ReportBand
{
public:
    ReportBand(ReportBandKind kind, ReportBody *body) : m_kind(kind), m_body(body) {}

    double height = 5; // mm; stretching items may make it taller
    bool visible = true;

    // Runs before each print of the band: may hide it or change its items.
    std::function<void()> beforePrint;
    std::function<void()> afterPrint;

    template <class T>
    T *add()
    {
        auto item = std::make_unique<T>();
        T *raw = item.get();
        raw->m_band = this;
        m_items.push_back(std::move(item));
        return raw;
    }
    const std::vector<std::unique_ptr<ReportItem>> &items() const { return m_items; }

    ReportBandKind kind() const { return m_kind; }
    ReportBody *body() const { return m_body; }
    ReportPipeline *pipeline() const;

private:
    ReportBandKind m_kind;
    ReportBody *m_body;
    std::vector<std::unique_ptr<ReportItem>> m_items;
};

// Rows that share the value of a break field, with a header before them and
// a footer after them.
class ReportGroup
{
public:
    explicit ReportGroup(ReportBody *body);

    QString breakField;
    std::function<QVariant()> breakValue; // used instead of breakField when set
    bool reprintOnNewPage = false;        // header again atop each page the group runs on
    bool newPage = false;                 // each group after the first starts a page

    ReportBand *header() { return m_header.get(); }
    ReportBand *footer() { return m_footer.get(); }

    QVariant currentValue() const;

private:
    ReportBody *m_body;
    std::unique_ptr<ReportBand> m_header;
    std::unique_ptr<ReportBand> m_footer;
};

// Bands over one pipeline: the main report's and each sub-report's.
class ReportBody
{
public:
    ReportBody();
    virtual ~ReportBody();

    // Rows of the detail band; without one the detail band prints once.
    ReportPipeline *pipeline = nullptr;

    ReportBand *title();
    ReportBand *detail();
    ReportBand *summary();
    ReportGroup *addGroup(const QString &breakField = QString());

    ReportBand *titleBand() const { return m_title.get(); }
    ReportBand *detailBand() const { return m_detail.get(); }
    ReportBand *summaryBand() const { return m_summary.get(); }
    const std::vector<std::unique_ptr<ReportGroup>> &groups() const { return m_groups; }

private:
    std::unique_ptr<ReportBand> m_title, m_detail, m_summary;
    std::vector<std::unique_ptr<ReportGroup>> m_groups;
};

struct ReportPageSetup
{
    // Paper as it stands upright, in millimetres.
    double paperWidth = 210;
    double paperHeight = 297;
    bool landscape = false;
    double marginTop = 6.35;
    double marginBottom = 6.35;
    double marginLeft = 6.35;
    double marginRight = 6.35;

    double pageWidth() const { return landscape ? paperHeight : paperWidth; }
    double pageHeight() const { return landscape ? paperWidth : paperHeight; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
};

enum class ReportDevice { Screen, Printer, Pdf };

class Report : public ReportBody
{
public:
    Report();
    ~Report() override;

    QString documentName;
    ReportPageSetup page;
    bool twoPass = false; // a first pass counts pages and lets events gather totals

    ReportBand *pageHeader();
    ReportBand *columnHeader();
    ReportBand *pageFooter();
    ReportBand *pageHeaderBand() const { return m_pageHeader.get(); }
    ReportBand *columnHeaderBand() const { return m_columnHeader.get(); }
    ReportBand *pageFooterBand() const { return m_pageFooter.get(); }

    // Runs at the start of each pass, before the first band.
    std::function<void()> onStartPass;

    // While the report runs.
    int pageNo() const { return m_pageNo; }
    int pageCount() const { return m_pageCount; } // 0 until a first pass counted them
    bool firstPass() const { return m_firstPass; }
    QDateTime printDateTime() const { return m_printTime; }

    // Lays out every page.
    ReportDocument generate();

    // Output as a user asks for it: the device, whether printing asks with
    // the print dialog (otherwise the default printer), whether the preview
    // and the dialog offer a PDF file, and the PDF file (empty: ask for it).
    ReportDevice device = ReportDevice::Screen;
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
    QString pdfFileName;
    // Generates and sends to the device. False when cancelled or failed.
    bool print(QWidget *parent = nullptr);
    QString lastError() const { return m_lastError; }

private:
    friend class ReportGenerator;
    std::unique_ptr<ReportBand> m_pageHeader, m_columnHeader, m_pageFooter;
    int m_pageNo = 0;
    int m_pageCount = 0;
    bool m_firstPass = false;
    QDateTime m_printTime;
    QString m_lastError;
};
