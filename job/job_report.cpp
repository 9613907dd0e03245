#include "job/job_report.h"

bool reportSucceeded(const JobReport& report) {
    return jobHasOutput(report.outcome) && report.failedStep == JobStep::none;
}

bool reportNamesFile(JobOutcome outcome) {
    switch (outcome) {
    case JobOutcome::wrongRom:
    case JobOutcome::wrongArchiveRom:
    case JobOutcome::noRom:
    case JobOutcome::emptyArchive:
    case JobOutcome::severalRoms:
    case JobOutcome::damagedArchive:
    case JobOutcome::unsupportedArchive:
    case JobOutcome::encryptedArchive:
    case JobOutcome::splitArchive:
    case JobOutcome::romTooDeep:
    case JobOutcome::unreadable: return true;
    default: return false;
    }
}

void reportJob(const PatchJob& job, JobReport& report) {
    report.outcome = job.outcome();
    report.fit = job.fit();
    if (job.patchWhole()) {
        report.original = {job.recorded().size_a, job.recorded().checksum_a, true, true};
        report.patched = {job.recorded().size_b, job.recorded().checksum_b, true, true};
    }
    report.outputSize = jobHasOutput(job.outcome()) ? job.outputLength() : 0;
    const FileFacts* refused = job.refusedFile();
    report.fileKnown = refused && reportNamesFile(job.outcome());
    if (report.fileKnown) report.file = *refused;
}
