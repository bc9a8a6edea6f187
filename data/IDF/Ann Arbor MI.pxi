Comment= Ann Arbor, Michigan: NOAA Atlas 14 Volume 8 Version 2, partial-duration depths
DepthUnits= inches
DuratUnits= minutes
// Precipitation-frequency depths of the public NOAA Atlas 14 point estimates (42.2403 N, 83.7486 W).
// No event carries a Cf= line: the Rational frequency factor of each is 1 (see IDF.txt).
Duration= 5 10 15 30 60 120 180 360 720 1440 2880

Event= 1-yr
Depth= 0.322 0.472 0.576 0.769 0.97 1.17 1.3 1.55 1.82 2.09 2.37

Event= 2-yr
Depth= 0.38 0.556 0.678 0.908 1.14 1.38 1.52 1.78 2.05 2.35 2.69

Event= 5-yr
Depth= 0.475 0.695 0.848 1.14 1.44 1.74 1.92 2.21 2.49 2.82 3.25

Event= 10-yr
Depth= 0.555 0.813 0.991 1.34 1.7 2.06 2.28 2.61 2.89 3.25 3.75

Event= 25-yr
Depth= 0.667 0.977 1.19 1.61 2.07 2.53 2.81 3.22 3.53 3.92 4.49

Event= 50-yr
Depth= 0.756 1.11 1.35 1.83 2.37 2.91 3.25 3.74 4.08 4.48 5.09

Event= 100-yr
Depth= 0.845 1.24 1.51 2.05 2.68 3.32 3.72 4.3 4.67 5.09 5.73

Event= 200-yr
Depth= 0.937 1.37 1.67 2.28 3.01 3.75 4.24 4.91 5.33 5.76 6.41

Event= 500-yr
Depth= 1.06 1.55 1.9 2.58 3.47 4.35 4.96 5.79 6.28 6.72 7.36

Event= 1000-yr
Depth= 1.16 1.69 2.07 2.82 3.82 4.82 5.53 6.51 7.05 7.49 8.13
