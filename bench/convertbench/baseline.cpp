// kiv-tiffscale-baseline FILE FACTOR: enlarges a multi-page TIFF in place the
// straightforward way, every page decoded, enlarged and written at once. The
// benchmark measures kiv-convert's page-at-a-time way against it.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kiv-tiffscale-baseline FILE FACTOR\n");
        return 2;
    }
    const int factor = std::atoi(argv[2]);
    std::vector<cv::Mat> pages;
    if (factor < 1 || !cv::imreadmulti(argv[1], pages, cv::IMREAD_ANYCOLOR))
        return 1;
    std::vector<cv::Mat> enlarged;
    for (const cv::Mat &page : pages) {
        cv::Mat big;
        cv::resize(page, big, cv::Size(page.cols * factor, page.rows * factor), 0, 0, cv::INTER_LINEAR);
        enlarged.push_back(big);
    }
    return cv::imwrite(argv[1], enlarged) ? 0 : 1;
}
