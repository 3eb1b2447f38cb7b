// Fractional-octave band analyser: turns an FFT power spectrum into 1/n-octave
// band levels for the spectrum views (band power sums or means) and the
// frequency-response views (band averages with band-filter smoothing), with
// the band table, the selected band and its navigation.
#pragma once

class FracOctaveBands {
public:
    static constexpr int kMaxBands = 512;

    // Bands per octave the analyser accepts: 1, 2, 3, 6, 9, 12, 24.
    static bool IsValidFraction(int n);

    // Band table of the spectrum views; returns the selected band as it was.
    // A fraction outside the accepted ones, or a rate or size that gives no
    // bin width, leaves an empty table.
    int SetupSpectrum(int n, float fs, int fftSize);
    // Band table of the frequency-response views (same refusals).
    void SetupFr(int n, float fs, int fftSize);
    // count log-spaced centres from fmin to fmax.
    void FillLogGrid(double fmin, double fmax);

    // The first band whose centre is at or above f, the last band above the
    // last centre, -1 with no bands; a band found becomes the selected one.
    int FindBand(float f);
    void SelectPrev();
    void SelectNext();

    // Value of the band centred at fc over power spectrum P (fftSize/2
    // entries): the (filter- or edge-)weighted sum of its bins, or their
    // weighted mean with bandMean set.
    float BandValue(float fc, const float* P) const;
    // level = offsetDb + 10·log10(max(band value, 1e-30)) for every band.
    void BandPowerLevels(const float* P, float offsetDb);
    // One value per band from the fftSize/2 entries of src: narrow bands
    // interpolated (in dB with inDb set), the others averaged over their bins.
    void AverageBins(const float* src, float* dst, int inDb);
    // Smooths the levels with the band-filter response of the neighbouring bands.
    void FilterSmooth();
    // Moving average of a per-band array over the neighbouring bands, in place.
    void SmoothLevels(float* values);
    // AverageBins (in dB) into the levels, FilterSmooth, then to dB plus offsetDb.
    void BandAverageLevels(const float* P, float offsetDb);

    int logGrid = 0;       // nonzero: kMaxBands log-spaced centres
    int bandsPerOctave = 3;
    int count = 0;
    int filterShaped = 0;  // spectrum views: bins weighted by the band filter
    int bandMean = 0;      // spectrum views: weighted mean instead of sum
    int fftSize = 0;
    float sampleRate = 0;
    float binWidth = 0;
    double ratio = 1, lowerEdge = 1, upperEdge = 1;
    int selected = 0;
    float levels[kMaxBands] = {};
    float centres[kMaxBands] = {};
    float scratch[kMaxBands] = {};

private:
    bool SetCommon(int n, float fs, int size);
    void BuildTable(double fmin, double fmax);
    // Half-width in bands of the smoothing passes.
    int HalfWidth() const;
};
