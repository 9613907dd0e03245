/*
 * Turns the state a PatchJob ends in into facts a front end can word, and sorts outcomes into
 * successes and refusals another file could mend.
 */
#include "job/job_report.h"

bool reportSucceeded(const JobReport& report) {
    // An outcome with an output is not enough: a failedStep such as writeOutput still makes the
    // job a failure.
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
    // Without a whole patch both images keep what the report already held, so they read as unknown
    // only in a fresh report.
    if (job.patchWhole()) {
        report.original = {job.recorded().a.size, job.recorded().a.crc32, true, true};
        report.patched = {job.recorded().b.size, job.recorded().b.crc32, true, true};
    }
    report.outputSize = jobHasOutput(job.outcome()) ? job.outputLength() : 0;
    const FileFacts* refused = job.refusedFile();
    report.fileKnown = refused && reportNamesFile(job.outcome());
    if (report.fileKnown) report.file = *refused;
    const KnownCopy* bridged = job.bridgedCopy();
    report.knownCopy = bridged && jobHasOutput(job.outcome()) ? bridged->label : "";
    report.copiesDamaged = job.copiesDamaged();
    report.expectedKnown = job.expectedRom() != nullptr;
    // Like file above, expected keeps its old contents when its flag is false, so the flag must be
    // tested first.
    if (report.expectedKnown) report.expected = *job.expectedRom();
}
