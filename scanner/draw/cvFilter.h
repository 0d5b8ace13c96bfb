#ifndef CVFILTER_H
#define CVFILTER_H

#include <opencv2/core.hpp>

// Picture effects on OpenCV matrices. Every filter reads src and writes dst;
// the result is 0 on success and -1 when the input cannot be handled (an empty
// picture, a parameter out of range, or, for the high pass and the three
// distortions, a picture they cannot address: the distortions take 8-bit
// three-channel pictures of at least 2 x 2 pixels, the high pass at least
// three 8-bit channels). Nothing is written on -1 unless said so.
class cvFilter
{
public:
    cvFilter();
    virtual ~cvFilter();

    // Gaussian blur with sigma in 0.1 ... 250.
    static int GaussianBlur(cv::InputArray src, cv::OutputArray dst, float sigma);
    // src minus its blur, around 127; radius in 0.1 ... 250.
    static int HighPass(cv::InputArray src, cv::OutputArray dst, float radius);
    // Normal noise (mean 0.5, deviation 0.25) of src's size and type.
    static int AddNoise(cv::InputArray src, cv::OutputArray dst);
    // Circular waves around center; 0 for radius, waveLength or amplitude
    // picks a value from the picture's size.
    static int Ripple(cv::InputArray src, cv::OutputArray dst, cv::Point center, float radius,
                      float phaseDivisor, int waveLength, int amplitude);
    // Pinch (positive amount) or bulge (negative) with a twirl towards center.
    static int Pinch(cv::InputArray src, cv::OutputArray dst, float amount, cv::Point center,
                     float radiusFactor);
    // Mirrored tiles around the picture's centre.
    static int Kaleidoscope(cv::InputArray src, cv::OutputArray dst);
};

#endif // CVFILTER_H
