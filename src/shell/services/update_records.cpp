/*
 * Pairs the members of the updater's message structs with the JSON keys the page reads. Each
 * record_table overload is picked by the type of its pointer parameter, which has no name and is
 * never read. The tables are static constants, so the returned references stay valid for the whole
 * run. The started and progress messages nest a data struct, which has a table of its own here.
 */
#include "shell/services/update_records.h"

namespace kestrune::shell {

using record::Field;
using record::field;
using record::RecordTable;

const RecordTable& record_table(const UpdateRecord*) {
    // The key is written out beside its member, current_version under "currentVersion" for one, so
    // renaming a member leaves what the page sees unchanged.
    static constexpr Field fields[] = {
        field<&UpdateRecord::rid>("rid"),         field<&UpdateRecord::current_version>("currentVersion"),
        field<&UpdateRecord::version>("version"), field<&UpdateRecord::date>("date"),
        field<&UpdateRecord::body>("body"),       field<&UpdateRecord::raw_json>("rawJson"),
    };
    static constexpr RecordTable table{"UpdateRecord", fields};
    return table;
}

const RecordTable& record_table(const DownloadStartedData*) {
    static constexpr Field fields[] = {field<&DownloadStartedData::content_length>("contentLength")};
    static constexpr RecordTable table{"DownloadStartedData", fields};
    return table;
}

const RecordTable& record_table(const DownloadProgressData*) {
    static constexpr Field fields[] = {field<&DownloadProgressData::chunk_length>("chunkLength")};
    static constexpr RecordTable table{"DownloadProgressData", fields};
    return table;
}

const RecordTable& record_table(const DownloadStarted*) {
    static constexpr Field fields[] = {
        field<&DownloadStarted::event>("event"),
        field<&DownloadStarted::data>("data"),
    };
    static constexpr RecordTable table{"DownloadStarted", fields};
    return table;
}

const RecordTable& record_table(const DownloadProgress*) {
    static constexpr Field fields[] = {
        field<&DownloadProgress::event>("event"),
        field<&DownloadProgress::data>("data"),
    };
    static constexpr RecordTable table{"DownloadProgress", fields};
    return table;
}

const RecordTable& record_table(const DownloadFinished*) {
    static constexpr Field fields[] = {field<&DownloadFinished::event>("event")};
    static constexpr RecordTable table{"DownloadFinished", fields};
    return table;
}

}  // namespace kestrune::shell
