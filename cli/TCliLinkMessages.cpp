#include "cli/TCliLinkMessages.h"

#include "cli/CliReport.h"
#include "simulator/TAdapterChoice.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The window's boxes break their lines with CR: one line here, a bracketed line (the step that
// failed) after a blank, any other after a colon.
QString OneLine(const QString& text)
{
    QString line;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        if (!line.isEmpty())
            line += part.startsWith(QLatin1Char('(')) ? QStringLiteral(" ") : QStringLiteral(": ");
        line += part;
    }
    return line;
}

} // namespace

TCliLinkMessages::TCliLinkMessages(const QString& adapter, const TMpusbBackend* backend)
    : fAdapter(adapter), fBackend(backend), fPrevious(SetUiServices(this))
{
}

TCliLinkMessages::~TCliLinkMessages()
{
    SetUiServices(fPrevious);
}

void TCliLinkMessages::Report(const QString& text)
{
    QString reason = OneLine(text);
    const QString why = AdapterLastError(fBackend);
    if (!why.isEmpty() && !reason.contains(why))
        reason += QStringLiteral(": ") + why;
    ReportFault({TFaultKind::Device, fAdapter, reason});
}
