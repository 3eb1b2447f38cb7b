/*
 * Holds the three process-wide overlay arrays and forwards the meters' named operations to them.
 * Each array is a function-local static, built on the first call of its accessor, so it is ready
 * even for a caller that runs during static initialisation. The record headers are needed because
 * the overlay header only forward-declares the records, while the template's members need complete
 * types.
 */
#include "meters/meter_overlays.h"

#include "meters/octave_spl_data.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_spl_data.h"

MeterOverlays<COctaveSplData>& SorvOctSplOverlaysGet() {
    static MeterOverlays<COctaveSplData> overlays;
    return overlays;
}

MeterOverlays<CThirdOctSplData>& SorvThirdOctSplOverlaysGet() {
    static MeterOverlays<CThirdOctSplData> overlays;
    return overlays;
}

MeterOverlays<CThirdOct2ChData>& SorvThirdOct2ChOverlaysGet() {
    static MeterOverlays<CThirdOct2ChData> overlays;
    return overlays;
}

int OverlayAddCurrent(const COctaveSplData& current) { return SorvOctSplOverlaysGet().AddCopy(current); }
int OverlayLoadFile(const std::filesystem::path& path) { return SorvOctSplOverlaysGet().AddFromFile(path); }
// An index outside the array returns 0 and changes nothing, so callers needn't check it first.
int OverlayReplace(int index, const COctaveSplData& current) { return SorvOctSplOverlaysGet().Replace(index, current); }
void OverlayDeleteAll() { SorvOctSplOverlaysGet().DeleteAll(); }
int OverlayDeleteLast() { return SorvOctSplOverlaysGet().DeleteLast(); }
int OverlayCountVisible() { return SorvOctSplOverlaysGet().CountVisible(); }

int CountVisibleThirdOctSplOverlays() { return SorvThirdOctSplOverlaysGet().CountVisible(); }

int AddOverlayFromRecord(const CThirdOct2ChData& current) { return SorvThirdOct2ChOverlaysGet().AddCopy(current); }
int AddOverlayFromFile(const std::filesystem::path& path) { return SorvThirdOct2ChOverlaysGet().AddFromFile(path); }
void DeleteAllOverlays() { SorvThirdOct2ChOverlaysGet().DeleteAll(); }
int DeleteLastOverlay() { return SorvThirdOct2ChOverlaysGet().DeleteLast(); }
int CountVisibleOverlays() { return SorvThirdOct2ChOverlaysGet().CountVisible(); }
