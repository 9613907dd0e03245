#pragma once

// What the driver's tests and the fixture program they drive agree on: the window
// title (UTF-8) and the identifiers of the fixture's controls.

#define FIXTURE_TITLE "Fixture \u00b7 \u30c6\u30b9\u30c8"

enum fixture_control : int {
    count_id = 101,
    presses_id = 102,
    keep_id = 103,
    path_id = 104,
    browse_id = 105,
    listing_id = 106,
    report_id = 107,
    message_id = 201,
};
