#pragma once
// The parameter sections of the configuration file in which the report
// windows keep the parameters of their last report for the next opening
// ("individualanalyse", "gruppenanalyse", "trainingsdaten",
// "trainingsstand", "itp"): each read and written whole as its kind's
// parameter struct, by one reader and one writer from the kind's table of
// keys (reportsections.cpp). A build never reads them; a window reads what
// it offers again from the file it is given and writes what it runs into it
// (without a file, the struct's own values are read and nothing is written).
//
// A missing key reads as false, or as the struct's own value of a text (the
// ITP report's columns "1"). Some texts are not written when empty, where
// the window has no value for them (the comparison kind, the group's
// reference and kind), so the value written before stays.

#include "report.h"

class TIniFile;

// For the kinds with a section: TIndividualanalyseParams, TGruppenanalyseParams,
// TTrainingsdatenParams (which of its two reports ran is not kept), TItpParams (only
// its columns) and TTrainingsstandParams.
template <class TParams>
TParams ReadParamSection(const TIniFile* ini);
template <class TParams>
void WriteParamSection(TIniFile* ini, const TParams& params);
