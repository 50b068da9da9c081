// The source position that an error report or an assertion names: the (file, line) pair that the
// functions of ko_error_x, KOGetOrCreateChild, CopyOrCompareProceed and CopyOrCompareMembers take.
//
//     KO_HERE        this source file and the line where it stands;
//     KO_AT(line)    this source file and the given line.
//
// Where the line a report names is part of a class's behaviour (clients and tests read it), the
// class's source (or its template's header) declares it once at its top as a constant named
// k<What>Line and passes KO_AT(k<What>Line), so that editing the file does not move it; every
// other report passes KO_HERE. A file's own helper that reports for its caller takes `LONG line`
// and passes KO_AT(line); the caller hands it __LINE__ or its constant.
#pragma once

#define KO_HERE __FILE__, __LINE__
#define KO_AT(line) __FILE__, (line)
