/*
 * Times the sections of a playback and builds a text report with a score. Start clears the action
 * count, Act raises it, and End turns the elapsed time into a report line and adds it to the total
 * that Finish scores. Start and End must be given times from the same clock.
 */
#include "interaction/benchmark/BenchmarkReport.h"

#include "foundation/Diagnostics.h"

void BenchmarkReport::Start(const QString &name, int64_t nowMs)
{
    m_sSection = name;
    m_iStart = nowMs;
    m_bStarted = true;
    m_iActions = 0;
}

bool BenchmarkReport::End(int64_t nowMs)
{
    if (!m_bStarted) {
        Log("A benchmark section ended that never started\n");
        return false;
    }
    // Cleared before the empty-section test, so a second End fails whichever way this one goes.
    m_bStarted = false;
    const QByteArray name = m_sSection.toUtf8();
    if (m_iActions == 0) {
        Log("Section %s timed no action\n", name.constData());
        m_sReport += QString::asprintf("%s: no action timed\n", name.constData());
        ++m_iEmptySections;
        return false;
    }
    const double seconds = double(nowMs - m_iStart) * 0.001;
    Log("Section %s took %f secs\n", name.constData(), seconds);
    m_sReport += QString::asprintf("%s: %f secs\n", name.constData(), seconds);
    m_fTotal += seconds;
    ++m_iSections;
    return true;
}

QString BenchmarkReport::Finish() const
{
    if (m_iSections == 0)
        return m_sReport + (m_iEmptySections ? QStringLiteral("No section timed an action: no overall score\n")
                                             : QStringLiteral("No section ran: no overall score\n"));
    // Sections too short for the clock have no meaningful score either.
    if (!(m_fTotal > 0.0))
        return m_sReport + QStringLiteral("Overall score: 0\n");
    // The cast drops the fraction: 2.5 seconds score 2000, 3 seconds 1666.
    return m_sReport + QString::asprintf("Overall score: %d\n", int(5000.0 / m_fTotal));
}
