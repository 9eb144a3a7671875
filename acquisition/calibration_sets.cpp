#include "acquisition/calibration_sets.h"

namespace calidarix {

bool IsCalibrationSet(int set) {
  return set >= 0 && set < kCalibrationSetCount;
}

TCalibrationSetValues CalibrationSetValues(TScanUnit &unit, int set) {
  TCalibrationSet &b2 = unit.Band2Coefficients;
  switch (set) {
  case 1:
    return {unit.Curves.Amplification[1], unit.Curves.Exp2_A, unit.Curves.Exp2_B, unit.Curves.Signal20};
  case 2:
    return {unit.Curves.Amplification[2], unit.Curves.Exp3_A, unit.Curves.Exp3_B, unit.Curves.Signal30};
  case 3:
    return {unit.AmplificationBand2[0], b2.Exp1A, b2.Exp1B, b2.Signal10};
  case 4:
    return {unit.AmplificationBand2[1], b2.Exp2A, b2.Exp2B, b2.Signal20};
  case 5:
    return {unit.AmplificationBand2[2], b2.Exp3A, b2.Exp3B, b2.Signal30};
  default:
    return {unit.Curves.Amplification[0], unit.Curves.Exp_A, unit.Curves.Exp_B, unit.Curves.Signal0};
  }
}

TCalibrationSetData CalibrationSetData(const TScanUnit &unit, int set) {
  // Only read through the references.
  const TCalibrationSetValues values = CalibrationSetValues(const_cast<TScanUnit &>(unit), set);
  return {values.Amplification, values.ExpA, values.ExpB, values.Signal0};
}

} // namespace calidarix
