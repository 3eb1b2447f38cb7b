// Table-free split-radix FFT, decimation in frequency, one kernel template
// instantiated for float and for double.
//
// A block of kind 1 holds N points whose plain DFT (exponent +) is wanted; a
// block of kind 2 holds N points v[p] whose "odd-frequency" DFT
// Y[k] = Σ v[p]·e^(+iπ·p(2k+1)/N) is wanted (the split-radix partner that
// carries its parent's odd twiddle). One radix-4 stage turns a block of either
// kind into four quarter blocks of kinds 1,2,1,1 (kind 1) or 1,2,1,2 (kind 2).
// Every block leaves its result in bit-reversed order; the last step of the
// kernel puts the whole array into natural order.
//
// Twiddles are made by a rotation recurrence in double precision, restarted
// from exact values every 32 butterflies, so their error does not grow with
// the length. No tables are kept.
#include "dsp/fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// Butterflies (128 values) between exact re-anchors of a stage's twiddles.
constexpr int kStageAnchor = 32;
// Bins (256 values) between exact re-anchors of the real split weights.
constexpr int kSplitAnchor = 128;
// Blocks above this many values are split depth-first, smaller ones breadth-first.
constexpr int kRecursiveAbove = 512;
// Blocks of at most this many values end in a leaf group of fixed networks.
constexpr int kLeafValues = 128;

// ---------------------------------------------------------------------------
// Constants of the fixed networks: cos and sin of j·π/16.

constexpr double CosPi16(int j) {
  constexpr double c[9] = {1.0,
                           0.98078528040323044912618223613424,
                           0.92387953251128675612818318939679,
                           0.83146961230254523707878837761791,
                           0.70710678118654752440084436210485,
                           0.55557023301960222474283081394853,
                           0.38268343236508977172845998403040,
                           0.19509032201612826784828486847702,
                           0.0};
  j = ((j % 32) + 32) % 32;
  if (j > 16) j = 32 - j;
  return j > 8 ? -c[16 - j] : c[j];
}
constexpr double SinPi16(int j) { return CosPi16(8 - j); }

// (re, im) *= e^(+i·jπ/16) with the constants rounded to T.
template <class T, int J>
inline void MulConst(T& re, T& im) {
  constexpr int j = ((J % 32) + 32) % 32;
  constexpr T h = T(CosPi16(4));
  if constexpr (j == 0) {
  } else if constexpr (j == 16) {
    re = -re;
    im = -im;
  } else if constexpr (j == 8) {
    T t = re;
    re = -im;
    im = t;
  } else if constexpr (j == 24) {
    T t = re;
    re = im;
    im = -t;
  } else if constexpr (j == 4) {
    T t = h * (re - im);
    im = h * (re + im);
    re = t;
  } else if constexpr (j == 12) {
    T t = -h * (re + im);
    im = h * (re - im);
    re = t;
  } else if constexpr (j == 20) {
    T t = h * (im - re);
    im = -h * (re + im);
    re = t;
  } else if constexpr (j == 28) {
    T t = h * (re + im);
    im = h * (im - re);
    re = t;
  } else {
    constexpr T c = T(CosPi16(j));
    constexpr T s = T(SinPi16(j));
    T t = re * c - im * s;
    im = re * s + im * c;
    re = t;
  }
}

// ---------------------------------------------------------------------------
// Radix-4 butterflies on the points a0, a1, a2, a3 (one from each quarter).
// w1 and w3 multiply a point (re, im) in place by the stage's twiddles.

// Kind 1: quarters 0, 1 take the first radix-2 step of the half-length DFT,
// quarters 2, 3 the twiddled odd outputs. Conj reads the inputs conjugated.
template <class T, bool Conj, class W1, class W3>
inline void Butterfly1(T* a0, T* a1, T* a2, T* a3, W1 w1, W3 w3) {
  const T i0 = Conj ? -a0[1] : a0[1];
  const T i1 = Conj ? -a1[1] : a1[1];
  const T i2 = Conj ? -a2[1] : a2[1];
  const T i3 = Conj ? -a3[1] : a3[1];
  const T x0r = a0[0] + a2[0], x0i = i0 + i2;
  const T x1r = a0[0] - a2[0], x1i = i0 - i2;
  const T x2r = a1[0] + a3[0], x2i = i1 + i3;
  const T x3r = a1[0] - a3[0], x3i = i1 - i3;
  a0[0] = x0r + x2r;
  a0[1] = x0i + x2i;
  a1[0] = x0r - x2r;
  a1[1] = x0i - x2i;
  T yr = x1r - x3i, yi = x1i + x3r;  // x1 + i·x3
  w1(yr, yi);
  a2[0] = yr;
  a2[1] = yi;
  yr = x1r + x3i;  // x1 − i·x3
  yi = x1i - x3r;
  w3(yr, yi);
  a3[0] = yr;
  a3[1] = yi;
}

// Kind 2: the halves (a0 ± i·a2)·ω^p and (a0 ∓ i·a2)·ω^3p, each with its own
// first radix-2 step, where the upper quarter carries e^(iπ/4) resp. e^(3iπ/4).
template <class T, class W1, class W3>
inline void Butterfly2(T* a0, T* a1, T* a2, T* a3, W1 w1, W3 w3) {
  constexpr T h = T(CosPi16(4));
  const T s0r = a0[0] - a2[1], s0i = a0[1] + a2[0];  // a0 + i·a2
  const T s1r = a1[0] - a3[1], s1i = a1[1] + a3[0];  // a1 + i·a3
  const T t0r = a0[0] + a2[1], t0i = a0[1] - a2[0];  // a0 − i·a2
  const T t1r = a1[0] + a3[1], t1i = a1[1] - a3[0];  // a1 − i·a3
  const T e1r = h * (s1r - s1i), e1i = h * (s1r + s1i);    // e^(iπ/4)·s1
  const T e3r = -h * (t1r + t1i), e3i = h * (t1r - t1i);   // e^(3iπ/4)·t1
  T ur = s0r + e1r, ui = s0i + e1i;
  w1(ur, ui);
  a0[0] = ur;
  a0[1] = ui;
  ur = s0r - e1r;
  ui = s0i - e1i;
  w1(ur, ui);
  a1[0] = ur;
  a1[1] = ui;
  ur = t0r + e3r;
  ui = t0i + e3i;
  w3(ur, ui);
  a2[0] = ur;
  a2[1] = ui;
  ur = t0r - e3r;
  ui = t0i - e3i;
  w3(ur, ui);
  a3[0] = ur;
  a3[1] = ui;
}

// ---------------------------------------------------------------------------
// Fixed networks of N = 2 … 16 points with constant twiddles.

template <class T, int N, int Kind, int P>
inline void NetButterfly(T* a) {
  constexpr int q = N / 4;
  // Twiddle exponents in units of π/16: kind 1 w = e^(2πi/N), kind 2 ω = e^(iπ/N).
  constexpr int j1 = Kind == 1 ? 32 * P / N : 16 * P / N;
  auto w1 = [](T& re, T& im) { MulConst<T, j1>(re, im); };
  auto w3 = [](T& re, T& im) { MulConst<T, 3 * j1>(re, im); };
  T* p = a + 2 * P;
  if constexpr (Kind == 1)
    Butterfly1<T, false>(p, p + 2 * q, p + 4 * q, p + 6 * q, w1, w3);
  else
    Butterfly2<T>(p, p + 2 * q, p + 4 * q, p + 6 * q, w1, w3);
}

template <class T, int N, int Kind>
inline void Net(T* a) {
  if constexpr (N == 2) {
    const T r0 = a[0], i0 = a[1], r1 = a[2], i1 = a[3];
    if constexpr (Kind == 1) {
      a[0] = r0 + r1;
      a[1] = i0 + i1;
      a[2] = r0 - r1;
      a[3] = i0 - i1;
    } else {  // v0 + i·v1, v0 − i·v1
      a[0] = r0 - i1;
      a[1] = i0 + r1;
      a[2] = r0 + i1;
      a[3] = i0 - r1;
    }
  } else if constexpr (N >= 4) {
    constexpr int q = N / 4;
    [a]<int... P>(std::integer_sequence<int, P...>) {
      (NetButterfly<T, N, Kind, P>(a), ...);
    }(std::make_integer_sequence<int, q>{});
    if constexpr (q > 1) {
      Net<T, q, 1>(a);
      Net<T, q, 2>(a + 2 * q);
      Net<T, q, 1>(a + 4 * q);
      Net<T, q, Kind>(a + 6 * q);
    }
  }
}

// Point k of N goes to point rev(k) (bit reversal), or, with ToNegative, the
// bit-reversed network output is put into the order of frequency N − k.
template <class T, int N, bool ToNegative>
inline void PermuteFixed(T* a) {
  T t[2 * N];
  std::copy(a, a + 2 * N, t);
  for (int k = 0; k < N; ++k) {
    const int f = ToNegative ? (N - k) % N : k;
    int r = 0;
    for (int b = 1, rb = N >> 1; b < N; b <<= 1, rb >>= 1)
      if (f & b) r |= rb;
    a[2 * k] = t[2 * r];
    a[2 * k + 1] = t[2 * r + 1];
  }
}

// Direct 4-point transform (m = 8), natural order; Sign = +1 or −1 is the
// sign of the exponent.
template <class T, int Sign>
inline void Four(T* a) {
  const T x0r = a[0] + a[4], x0i = a[1] + a[5];
  const T x1r = a[0] - a[4], x1i = a[1] - a[5];
  const T x2r = a[2] + a[6], x2i = a[3] + a[7];
  const T x3r = a[2] - a[6], x3i = a[3] - a[7];
  a[0] = x0r + x2r;
  a[1] = x0i + x2i;
  a[4] = x0r - x2r;
  a[5] = x0i - x2i;
  if constexpr (Sign > 0) {
    a[2] = x1r - x3i;  // x1 + i·x3
    a[3] = x1i + x3r;
    a[6] = x1r + x3i;  // x1 − i·x3
    a[7] = x1i - x3r;
  } else {
    a[2] = x1r + x3i;
    a[3] = x1i - x3r;
    a[6] = x1r - x3i;
    a[7] = x1i + x3r;
  }
}

template <class T>
inline void Two(T* a) {
  const T r = a[0] - a[2], i = a[1] - a[3];
  a[0] += a[2];
  a[1] += a[3];
  a[2] = r;
  a[3] = i;
}

// ---------------------------------------------------------------------------
// Radix-4 stages on a block of L values (N = L/2 points, quarters of N/4).

// Powers e^(ik·step), k = 0 … min(q, 32) − 1, of a stage's angle step, by a
// rotation recurrence from 1; made once for all stages of one block length.
struct StepPowers {
  double step;
  double re[kStageAnchor], im[kStageAnchor];
  StepPowers(double stepAngle, int q) : step(stepAngle) {
    const double dc = std::cos(step), ds = std::sin(step);
    re[0] = 1.0;
    im[0] = 0.0;
    const int count = std::min(q, kStageAnchor);
    for (int k = 1; k < count; ++k) {
      re[k] = re[k - 1] * dc - im[k - 1] * ds;
      im[k] = re[k - 1] * ds + im[k - 1] * dc;
    }
  }
};

// Twiddles w^p and w^3p of butterflies p0 … p0 + count − 1 (count ≤ 32): the
// exact anchor w^p0 rotated on by the step powers, the triple angle formed as
// cos 3θ = c − 4cs², sin 3θ = −(s − 4sc²). Carried in double, stored as T.
template <class T>
struct BlockTwiddles {
  alignas(64) T r1[kStageAnchor], i1[kStageAnchor], r3[kStageAnchor], i3[kStageAnchor];
  void Make(const StepPowers& sp, int p0, int count) {
    double ac = 1.0, as = 0.0;
    if (p0 > 0) {
      ac = std::cos(sp.step * p0);
      as = std::sin(sp.step * p0);
    }
    for (int k = 0; k < count; ++k) {
      const double c = ac * sp.re[k] - as * sp.im[k];
      const double s = ac * sp.im[k] + as * sp.re[k];
      r1[k] = T(c);
      i1[k] = T(s);
      r3[k] = T(c - 4.0 * c * s * s);
      i3[k] = T(-(s - 4.0 * s * c * c));
    }
  }
};

// Angle steps: kind 1 w = e^(2πi/N), kind 2 ω = e^(iπ/N), N = L/2 points.
inline StepPowers Steps1(int L) { return StepPowers(4.0 * kPi / L, L >> 3); }
inline StepPowers Steps2(int L) { return StepPowers(2.0 * kPi / L, L >> 3); }

template <class T, bool Conj>
void Stage1(int L, T* a, const StepPowers& sp) {
  const int q = L >> 3;
  BlockTwiddles<T> tw;
  for (int p0 = 0; p0 < q; p0 += kStageAnchor) {
    const int count = std::min(q - p0, kStageAnchor);
    tw.Make(sp, p0, count);
    T* b0 = a + 2 * p0;
    T* b1 = b0 + 2 * q;
    T* b2 = b0 + 4 * q;
    T* b3 = b0 + 6 * q;
#pragma GCC ivdep
    for (int k = 0; k < count; ++k) {
      const T wr1 = tw.r1[k], wi1 = tw.i1[k], wr3 = tw.r3[k], wi3 = tw.i3[k];
      Butterfly1<T, Conj>(
          b0 + 2 * k, b1 + 2 * k, b2 + 2 * k, b3 + 2 * k,
          [=](T& re, T& im) {
            const T t = re * wr1 - im * wi1;
            im = re * wi1 + im * wr1;
            re = t;
          },
          [=](T& re, T& im) {
            const T t = re * wr3 - im * wi3;
            im = re * wi3 + im * wr3;
            re = t;
          });
    }
  }
}

template <class T>
void Stage2(int L, T* a, const StepPowers& sp) {
  const int q = L >> 3;
  BlockTwiddles<T> tw;
  for (int p0 = 0; p0 < q; p0 += kStageAnchor) {
    const int count = std::min(q - p0, kStageAnchor);
    tw.Make(sp, p0, count);
    T* b0 = a + 2 * p0;
    T* b1 = b0 + 2 * q;
    T* b2 = b0 + 4 * q;
    T* b3 = b0 + 6 * q;
#pragma GCC ivdep
    for (int k = 0; k < count; ++k) {
      const T wr1 = tw.r1[k], wi1 = tw.i1[k], wr3 = tw.r3[k], wi3 = tw.i3[k];
      Butterfly2<T>(
          b0 + 2 * k, b1 + 2 * k, b2 + 2 * k, b3 + 2 * k,
          [=](T& re, T& im) {
            const T t = re * wr1 - im * wi1;
            im = re * wi1 + im * wr1;
            re = t;
          },
          [=](T& re, T& im) {
            const T t = re * wr3 - im * wi3;
            im = re * wi3 + im * wr3;
            re = t;
          });
    }
  }
}

// Leaf group on 128 values (16-point networks) or 64 values (8-point networks):
// quarters of kinds 1, 2, 1, Kind.
template <class T, int Kind>
void Leaf(int L, T* a) {
  if (L == 128) {
    Net<T, 16, 1>(a);
    Net<T, 16, 2>(a + 32);
    Net<T, 16, 1>(a + 64);
    Net<T, 16, Kind>(a + 96);
  } else {
    Net<T, 8, 1>(a);
    Net<T, 8, 2>(a + 16);
    Net<T, 8, 1>(a + 32);
    Net<T, 8, Kind>(a + 48);
  }
}

// Iterative (breadth-first) expansion of a block of L values whose own stage
// is done: kind 1 (quarters 1, 2, 1, 1 all the way down).
template <class T>
void Expand1(int L, T* a) {
  int l = L >> 2;
  while (l > kLeafValues) {
    const StepPowers s1 = Steps1(l), s2 = Steps2(l);
    for (int k = l; k < L; k <<= 2) {
      for (int j = k - l; j < L; j += 4 * k) {
        Stage1<T, false>(l, a + j, s1);
        Stage2<T>(l, a + k + j, s2);
        Stage1<T, false>(l, a + 2 * k + j, s1);
      }
    }
    Stage1<T, false>(l, a + L - l, s1);
    l >>= 2;
  }
  const StepPowers s1 = Steps1(l), s2 = Steps2(l);
  for (int k = l; k < L; k <<= 2) {
    for (int j = k - l; j < L; j += 4 * k) {
      Stage1<T, false>(l, a + j, s1);
      Leaf<T, 1>(l, a + j);
      Stage2<T>(l, a + k + j, s2);
      Leaf<T, 2>(l, a + k + j);
      Stage1<T, false>(l, a + 2 * k + j, s1);
      Leaf<T, 1>(l, a + 2 * k + j);
    }
  }
  Stage1<T, false>(l, a + L - l, s1);
  Leaf<T, 1>(l, a + L - l);
}

// Kind 2: both halves are laid out as kind-1 halves (quarters 1, 2).
template <class T>
void Expand2(int L, T* a) {
  const int h = L >> 1;
  int l = L >> 2;
  while (l > kLeafValues) {
    const StepPowers s1 = Steps1(l), s2 = Steps2(l);
    for (int k = l; k < h; k <<= 2) {
      for (int j = k - l; j < h; j += 2 * k) {
        Stage1<T, false>(l, a + j, s1);
        Stage1<T, false>(l, a + h + j, s1);
      }
      for (int j = 2 * k - l; j < h; j += 4 * k) {
        Stage2<T>(l, a + j, s2);
        Stage2<T>(l, a + h + j, s2);
      }
    }
    l >>= 2;
  }
  const StepPowers s1 = Steps1(l), s2 = Steps2(l);
  for (int k = l; k < h; k <<= 2) {
    for (int j = k - l; j < h; j += 2 * k) {
      Stage1<T, false>(l, a + j, s1);
      Leaf<T, 1>(l, a + j);
      Stage1<T, false>(l, a + h + j, s1);
      Leaf<T, 1>(l, a + h + j);
    }
    for (int j = 2 * k - l; j < h; j += 4 * k) {
      Stage2<T>(l, a + j, s2);
      Leaf<T, 2>(l, a + j);
      Stage2<T>(l, a + h + j, s2);
      Leaf<T, 2>(l, a + h + j);
    }
  }
}

// Depth-first blocks above kRecursiveAbove values.
template <class T>
void Recurse2(int L, T* a);

template <class T>
void Recurse1(int L, T* a) {
  Stage1<T, false>(L, a, Steps1(L));
  if (L > kRecursiveAbove) {
    const int q = L >> 2;
    Recurse1(q, a);
    Recurse2(q, a + q);
    Recurse1(q, a + 2 * q);
    Recurse1(q, a + 3 * q);
  } else {
    Expand1(L, a);
  }
}

template <class T>
void Recurse2(int L, T* a) {
  Stage2<T>(L, a, Steps2(L));
  if (L > kRecursiveAbove) {
    const int q = L >> 2;
    Recurse1(q, a);
    Recurse2(q, a + q);
    Recurse1(q, a + 2 * q);
    Recurse2(q, a + 3 * q);
  } else {
    Expand2(L, a);
  }
}

// ---------------------------------------------------------------------------
// Bit reversal of N = m/2 points; Conj also negates every imaginary part.

template <class T, bool Conj>
inline void SwapPoints(T* a, unsigned i, unsigned j) {
  T* x = a + 2 * i;
  T* y = a + 2 * j;
  const T r = x[0], im = x[1];
  x[0] = y[0];
  x[1] = Conj ? -y[1] : y[1];
  y[0] = r;
  y[1] = Conj ? -im : im;
}

// Steps a reversed counter of `bits` bits: flip the top bit; while the result
// is below the flipped bit, move the bit one place down and flip it too.
inline void ReversedIncrement(unsigned& r, int bits) {
  unsigned bit = 1u << (bits - 1);
  r ^= bit;
  while (r < bit && bit != 0) {
    bit >>= 1;
    r ^= bit;
  }
}

// The index of b bits is split into a high part a and a low part c of h bits
// each and a middle part of b − 2h bits: rev(a, mid, c) = (rev c, rev mid,
// rev a). Walking the middle parts, and inside each the 2^h × 2^h square of a
// and c, keeps the swapped points in a few cache lines at a time. Pairs of
// middle parts are handled from their lower member; a middle part that is its
// own reverse swaps only i < j.
template <class T, bool Conj>
void BitReverse(int m, T* a) {
  const unsigned n = unsigned(m) >> 1;
  int b = 0;
  while ((1u << b) < n) ++b;
  const int h = b >= 10 ? 4 : (b - 1) / 2;
  const int mid = b - 2 * h;
  const unsigned side = 1u << h, mids = 1u << mid;
  const int hiShift = b - h;
  unsigned rmid = 0;
  for (unsigned md = 0; md < mids; ++md, ReversedIncrement(rmid, mid)) {
    if (md > rmid) continue;
    unsigned ra = 0;
    for (unsigned hi = 0; hi < side; ++hi, ReversedIncrement(ra, h)) {
      const unsigned iBase = (hi << hiShift) | (md << h);
      const unsigned jBase = (rmid << h) | ra;
      unsigned rc = 0;
      for (unsigned lo = 0; lo < side; ++lo, ReversedIncrement(rc, h)) {
        const unsigned i = iBase | lo;
        const unsigned j = jBase | (rc << hiShift);
        if (md < rmid || i < j)
          SwapPoints<T, Conj>(a, i, j);
        else if (Conj && i == j)
          a[2 * i + 1] = -a[2 * i + 1];
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Kernel dispatcher.

template <class T, bool Inverse>
void Kernel(int m, T* a) {
  if (m > 32) {
    Stage1<T, Inverse>(m, a, Steps1(m));
    if (m > kRecursiveAbove) {
      const int q = m >> 2;
      Recurse1(q, a);
      Recurse2(q, a + q);
      Recurse1(q, a + 2 * q);
      Recurse1(q, a + 3 * q);
    } else if (m > kLeafValues) {
      Expand1(m, a);
    } else {
      Leaf<T, 1>(m, a);
    }
    BitReverse<T, Inverse>(m, a);
  } else if (m == 32) {
    Net<T, 16, 1>(a);
    PermuteFixed<T, 16, Inverse>(a);
  } else if (m == 16) {
    Net<T, 8, 1>(a);
    PermuteFixed<T, 8, Inverse>(a);
  } else if (m == 8) {
    Four<T, Inverse ? -1 : 1>(a);
  } else if (m == 4) {
    Two(a);
  }
}

// ---------------------------------------------------------------------------
// Real split stages: bins k and n/2 − k for k = n/4 − 1 down to 1, with
// d = Z[k] − conj(Z[n/2 − k]) and w = ½(1 − sin 2πk/n) + i·½cos 2πk/n:
// forward y = w·d, inverse y = conj(w)·d; Z[k] −= y, Z[n/2 − k] = conj(conj(Z[n/2 − k]) + y).

template <class T, bool Inverse>
void RealSplit(int n, T* a) {
  const int kTop = n / 4 - 1;
  if (kTop < 1) return;
  const double step = 2.0 * kPi / n;
  // Rotation by −step, from sin and cos of the half angle.
  const double hs = std::sin(kPi / n), hc = std::cos(kPi / n);
  const double rc = 1.0 - 2.0 * hs * hs, rs = 2.0 * hs * hc;
  for (int k0 = kTop; k0 >= 1; k0 -= kSplitAnchor) {
    const int kEnd = std::max(0, k0 - kSplitAnchor);
    double c = std::cos(step * k0), s = std::sin(step * k0);
    for (int k = k0; k > kEnd; --k) {
      const T wr = T(0.5 - 0.5 * s);
      const T wi = Inverse ? T(-0.5 * c) : T(0.5 * c);
      T* zk = a + 2 * k;
      T* zm = a + n - 2 * k;
      const T dr = zk[0] - zm[0], di = zk[1] + zm[1];
      const T yr = wr * dr - wi * di, yi = wr * di + wi * dr;
      zk[0] -= yr;
      zk[1] -= yi;
      zm[0] += yr;
      zm[1] -= yi;
      const double t = c * rc + s * rs;
      s = s * rc - c * rs;
      c = t;
    }
  }
}

// ---------------------------------------------------------------------------
// Module state: the process-wide mode and each thread's double work buffer.

std::atomic<int> gDoubleMode{0};
thread_local std::vector<double> tWork;

double* WorkBuffer(int values) {
  if (tWork.size() != size_t(values)) {
    tWork = std::vector<double>();
    tWork.resize(size_t(values));
  }
  return tWork.data();
}

bool ValidReal(int n) { return FftIsPowerOfTwo(n) && n <= (1 << 30); }
bool ValidComplex(int n) { return n == 1 || (FftIsPowerOfTwo(n) && n <= (1 << 29)); }

}  // namespace

void FftKernelForwardFloat(int m, float* a) { Kernel<float, false>(m, a); }
void FftKernelInverseFloat(int m, float* a) { Kernel<float, true>(m, a); }
void FftKernelForwardDouble(int m, double* a) { Kernel<double, false>(m, a); }
void FftKernelInverseDouble(int m, double* a) { Kernel<double, true>(m, a); }
void FftRealPostForwardFloat(int n, float* a) { RealSplit<float, false>(n, a); }
void FftRealPreInverseFloat(int n, float* a) { RealSplit<float, true>(n, a); }
void FftRealPostForwardDouble(int n, double* a) { RealSplit<double, false>(n, a); }
void FftRealPreInverseDouble(int n, double* a) { RealSplit<double, true>(n, a); }

void FftSetDoublePrecision(int on, int n) {
  tWork = std::vector<double>();
  if (on) {
    tWork.resize(size_t(std::max(n, 0)));
    gDoubleMode.store(on);
  } else {
    gDoubleMode.store(0);
  }
}

int FftIsDoublePrecision() { return gDoubleMode.load() != 0 ? 1 : 0; }

void FftRealForward(float* data, int n) {
  if (!ValidReal(n)) return;
  const int half = n / 2;
  if (FftIsDoublePrecision()) {
    double* w = WorkBuffer(n);
    std::copy(data, data + n, w);
    if (n > 4) {
      Kernel<double, false>(n, w);
      RealSplit<double, false>(n, w);
    } else if (n == 4) {
      Kernel<double, false>(n, w);
    }
    const double s = 1.0 / n;
    data[0] = float((w[0] + w[1]) * s);
    data[1] = float((w[0] - w[1]) * s);
    for (int k = 1; k < half; ++k) {
      data[2 * k] = float(w[2 * k] * s);
      data[2 * k + 1] = float(-w[2 * k + 1] * s);
    }
    return;
  }
  if (n > 4) {
    Kernel<float, false>(n, data);
    RealSplit<float, false>(n, data);
  } else if (n == 4) {
    Kernel<float, false>(n, data);
  }
  const float s = 1.0f / float(n);
  const float a = data[0], b = data[1];
  data[0] = (a + b) * s;
  data[1] = (a - b) * s;
  for (int k = 1; k < half; ++k) {
    data[2 * k] *= s;
    data[2 * k + 1] *= -s;
  }
}

void FftRealInverse(float* data, int n) {
  if (!ValidReal(n)) return;
  const int half = n / 2;
  if (FftIsDoublePrecision()) {
    double* w = WorkBuffer(n);
    w[0] = 2.0 * data[0];
    w[1] = 2.0 * data[1];
    for (int k = 1; k < half; ++k) {
      w[2 * k] = 2.0 * data[2 * k];
      w[2 * k + 1] = -2.0 * data[2 * k + 1];
    }
    const double c = (w[0] - w[1]) * 0.5;
    w[1] = c;
    w[0] -= c;
    if (n > 4) {
      RealSplit<double, true>(n, w);
      Kernel<double, true>(n, w);
    } else if (n == 4) {
      Kernel<double, true>(n, w);
    }
    for (int j = 0; j < n; ++j) data[j] = float(w[j]);
    return;
  }
  data[0] *= 2.0f;
  data[1] *= 2.0f;
  for (int k = 1; k < half; ++k) {
    data[2 * k] *= 2.0f;
    data[2 * k + 1] *= -2.0f;
  }
  const float c = (data[0] - data[1]) * 0.5f;
  data[1] = c;
  data[0] -= c;
  if (n > 4) {
    RealSplit<float, true>(n, data);
    Kernel<float, true>(n, data);
  } else if (n == 4) {
    Kernel<float, true>(n, data);
  }
}

namespace {

// Complex entry points: the kernel in the current precision; the inverse
// scales by 1/n.
template <bool Inverse>
void ComplexTransform(float* data, int n) {
  if (!ValidComplex(n)) return;
  const int m = 2 * n;
  if (FftIsDoublePrecision()) {
    double* w = WorkBuffer(m);
    std::copy(data, data + m, w);
    Kernel<double, Inverse>(m, w);
    const double s = Inverse ? 1.0 / n : 1.0;
    for (int j = 0; j < m; ++j) data[j] = float(w[j] * s);
    return;
  }
  Kernel<float, Inverse>(m, data);
  if (Inverse) {
    const float s = 1.0f / float(n);
    for (int j = 0; j < m; ++j) data[j] *= s;
  }
}

}  // namespace

void FftComplexForward(float* data, int n) { ComplexTransform<false>(data, n); }
void FftComplexInverse(float* data, int n) { ComplexTransform<true>(data, n); }

int FftIsPowerOfTwo(int n) { return n >= 2 && (n & (n - 1)) == 0 ? 1 : 0; }

unsigned FftNextPow2(unsigned n) {
  if (n <= 1) return 1;
  if (n > 0x80000000u) return 0;
  unsigned p = 1;
  while (p < n) p <<= 1;
  return p;
}

unsigned FftNextPow2Above(unsigned n) {
  if (n >= 0x80000000u) return 0;
  unsigned p = 1;
  while (p <= n) p <<= 1;
  return p;
}

unsigned FftHalfNextPow2(unsigned n) {
  if (n <= 1) return 0;
  unsigned p = 1;
  while (p <= (n - 1) / 2) p <<= 1;
  return p;
}
