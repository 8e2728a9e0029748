/*
 * Gathers the current readings from the application, the platform and the workspace, and shows
 * them as a read-only report with three buttons. Drawing and copying both go through doctorInputs
 * and doctorReport, so each works from fresh inputs and nothing is cached but the text on display.
 * A new sample, a new Clean report and each showing of the view lead to redraw, which also decides
 * whether copying is possible. The text area keeps its own palette in step with the colour scheme.
 */
#include "pages/status/doctor_view.h"

#include "design/focus_ring.h"
#include "design/kestrin_controls.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "platform/machine_readings.h"
#include "services/monitor.h"
#include "workspace/workspace_state.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

// The report's text area on the raised fill, whatever the scheme.
class ReportText : public QPlainTextEdit {
public:
    ReportText() {
        setObjectName(QStringLiteral("doctorReport"));
        setAccessibleName(QStringLiteral("Diagnostics"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setFont(Kestrin::font(geistMono, 12));
        // Tab passes over the report to the buttons; a click still focuses it, so text can be
        // selected with the keyboard.
        setFocusPolicy(Qt::ClickFocus);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        document()->setDocumentMargin(12);
        // The scroll bar lies on the same fill, up to the sheet's margin.
        KestrinControls::setScrollTrack(this, Kestrin::raised);
        adopt();
    }

protected:
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        // setPalette in adopt itself sends a PaletteChange; the flag stops that event from calling
        // adopt again without end.
        if (event->type() == QEvent::PaletteChange && !adopting_) adopt();
    }

private:
    // Starts from the present palette and replaces just the base and text colours, so the other
    // roles stay as they are.
    void adopt() {
        adopting_ = true;
        const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Kestrin::raised(scheme));
        colours.setColor(QPalette::Text, Kestrin::text(scheme));
        setPalette(colours);
        adopting_ = false;
    }

    bool adopting_ = false;
};

}  // namespace

DoctorInputs doctorInputs(const Workspace& workspace) {
    DoctorInputs inputs;
    inputs.version = QCoreApplication::applicationVersion();
    inputs.operatingSystem = platform::operatingSystemVersion();
    inputs.processorCount = platform::processorCount();
    inputs.sample = workspace.monitor.sample();
    // Before the first report `scanIssues` stays unset, which the report words differently from an
    // empty list.
    if (const std::optional<CleanReport>& report = workspace.cleanReport()) inputs.scanIssues = report->issues;
    return inputs;
}

DoctorView::DoctorView(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("doctor"));
    Kestrin::hideFocusRings(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new KestrinText(QStringLiteral("Doctor"), Kestrin::font(geist, 20, QFont::Bold), Kestrin::text);
    title->setHeading(true);
    column->addWidget(title);

    report_ = new ReportText;
    column->addWidget(report_, 1);

    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    copy_ = new QPushButton(QStringLiteral("Copy Diagnostics"));
    done_ = new QPushButton(QStringLiteral("Done"));
    for (QPushButton* button : {refresh, copy_, done_}) {
        button->setObjectName(button->text());
        // A click on a button leaves the focus where it was; Tab still reaches it.
        button->setFocusPolicy(Qt::TabFocus);
    }
    // In a dialog a focused push button becomes the default; only Done may.
    refresh->setAutoDefault(false);
    copy_->setAutoDefault(false);
    done_->setDefault(true);
    buttons->addWidget(refresh);
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    column->addLayout(buttons);

    // Nothing is redrawn here: the text follows when the monitor emits sampleChanged.
    connect(refresh, &QPushButton::clicked, &workspace_.monitor, &Monitor::refresh);
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Worked out again, so what is copied is what the machine says now.
        if (const std::optional<QString> report = doctorReport(doctorInputs(workspace_)))
            QApplication::clipboard()->setText(*report);
    });
    // The view does not close or hide itself; it just clears the workspace's `showingDoctor`.
    connect(done_, &QPushButton::clicked, this, [this] { workspace_.showingDoctor.set(false); });
    connect(&workspace_.monitor, &Monitor::sampleChanged, this, &DoctorView::redraw);
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::cleanReport) redraw();
    });
    redraw();
}

void DoctorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Return presses Done, wherever the focus is in the sheet.
    done_->setDefault(true);
    redraw();
}

void DoctorView::redraw() {
    const std::optional<QString> report = doctorReport(doctorInputs(workspace_));
    const QString shown = report.value_or(QStringLiteral("Collecting system diagnostics…"));
    // setPlainText drops the selection and moves the cursor to the start, so an unchanged report
    // is left alone and a selection survives a sample that alters nothing shown.
    if (report_->toPlainText() != shown) report_->setPlainText(shown);
    // No sample means no report, and the waiting line is not to be copied.
    copy_->setEnabled(report.has_value());
}
