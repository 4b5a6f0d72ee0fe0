#pragma once

#include "platform/report/Report.h"

#include <vector>

// Pagination: runs a report over its pipelines and lays out its bands on
// pages of the page model. Used by Report::generate().
class ReportGenerator
{
public:
    explicit ReportGenerator(Report &report) : m_report(report) {}
    ReportDocument run();

private:
    // A laid-out band: its primitives relative to the band's top.
    struct Piece
    {
        ReportPrimitive prim;
        double top = 0;
        double bottom = 0;
        bool spansBand = false; // cut to each part of a band split over pages
        int deferred = -1;      // index into BandLayout::deferred
    };
    struct Deferred
    {
        const ReportSystemValue *item = nullptr;
        double boxLeft = 0;
        double boxWidth = 0;
    };
    struct BandLayout
    {
        double height = 0;
        bool keepTogether = false;
        bool stretched = false; // a wrapped text grew past its box: the band may break between lines
        std::vector<Piece> pieces;
        std::vector<Deferred> deferred;
        std::vector<ReportSubReport *> subReports;
    };
    struct OpenGroup
    {
        ReportGroup *group;
        bool headerShown;
    };
    struct PendingPageText
    {
        size_t page;
        size_t index;
        Deferred spec;
        int pageNo;
    };

    void runPass();
    void generateBody(ReportBody &body, bool isMain);
    bool printBand(ReportBand *band);
    BandLayout layoutBand(ReportBand &band);
    Piece shapePiece(const ReportShape &shape, double top, double height) const;
    void layoutText(const ReportTextItem &item, const QString &text, double x, double y,
                    double &actualHeight, BandLayout &out, int deferred);
    void place(const BandLayout &layout);
    double splitPoint(const BandLayout &layout, double from, double limit) const;
    void emitPart(const BandLayout &layout, double from, double to);
    void startPage();
    void finishPage();
    void newPage();
    void fillPageTexts();
    QString systemText(const ReportSystemValue &item, int pageNo, int pageCount) const;

    Report &m_report;
    ReportDocument m_doc;
    size_t m_pageIndex = 0;
    bool m_hasPage = false;
    double m_y = 0;
    double m_bottom = 0;
    bool m_bodyEmpty = true;
    bool m_inPageFrame = false;
    double m_lastBandTop = 0;
    double m_bodyTop = 0;    // where the body of the current page begins
    double m_xOrigin = 0;    // left edge of the bands being printed (sub-reports move it)
    double m_availWidth = 0; // width from m_xOrigin to the right margin
    std::vector<OpenGroup> m_openGroups;
    std::vector<PendingPageText> m_pageTexts;
};
