#include "analysis/FileReport.h"

FileReport AnalyzeFile(const QString& path, std::stop_token stop) {
    FileReport report;
    report.Path = path;
    QualityAndAssessment both = AnalyzeQualityAndAssessment(path, std::move(stop));
    report.Quality = std::move(both.Quality);
    report.Assessment = std::move(both.Assessment);
    return report;
}

TAudioQualityResult ResultOrFailure(const FileReport& report) {
    if (!report.Raised)
        return report.Quality;
    TAudioQualityResult failed;
    failed.Verdict = qvError;
    failed.Reason = QStringLiteral("Analysis failed: %1").arg(report.RaisedReason);
    return failed;
}

AssessmentResult AssessmentOrFailure(const FileReport& report) {
    if (!report.Raised)
        return report.Assessment;
    return FailedAssessment();
}

FileReport RaisedReport(const QString& path, const QString& reason) {
    FileReport report;
    report.Path = path;
    report.Raised = true;
    report.RaisedReason = reason;
    return report;
}
