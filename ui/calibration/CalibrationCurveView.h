#pragma once
// The calibration curve: volume against level for the rows being edited, with the first
// row that fails the check marked. Only paints what it is given.

#include "config/CalibrationCheck.h"

#include <QWidget>

class CalibrationCurveView : public QWidget {
    Q_OBJECT

public:
    explicit CalibrationCurveView(QWidget* parent = nullptr);

    void setCurve(const Calibration::CalibrationCurve& curve);
    const Calibration::CalibrationCurve& curve() const { return FCurve; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Calibration::CalibrationCurve FCurve;
};
