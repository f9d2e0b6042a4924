/*
 * Opens each fixture movie, checks its build result and video size, then seeks to six times and
 * plays from zero, printing the frames and positions reached without checking them.
 */
#include <gtest/gtest.h>

#include "movie/MovieSource.h"
#include "tests/movie/FrameRecorder.h"

using namespace moviefixtures;

TEST(Smoke, Builds) {
    for (const Movie* m : kVideoMovies) {
        FrameRecorder rec;
        MovieSource movie;
        ASSERT_EQ(movie.Build(Path(*m).c_str(), true), S_OK) << m->kind;
        rec.Attach(movie);
        EXPECT_EQ(movie.GetVideoWidth(), kWidth);
        EXPECT_EQ(movie.GetVideoHeight(), kHeight);
        printf("%s duration %f\n", m->kind, movie.GetDuration());
        for (double t : {0.0, 0.22, 1.02, 2.02, 2.54, 3.62}) {
            // Cleared before seeking, because the predicate below accepts any frame number and one
            // recorded for the previous position would end the wait early.
            rec.Clear();
            movie.SetPosition(t);
            bool got = rec.WaitFor([](int) { return true; }, 3000);
            double pos = -1;
            movie.GetPosition(&pos);
            printf("  seek %.2f -> frame %d (got %d) pos %f\n", t, rec.Last(), got, pos);
        }
        rec.Clear();
        movie.SetPosition(0.0);
        movie.Run();
        rec.WaitFor([](int n) { return n >= 40; }, 4000, [&] { movie.PollEvents(); });
        double pos = -1;
        movie.GetPosition(&pos);
        auto nums = rec.Numbers();
        // With no frame recorded, -9 is printed, since nums[0] must not be read from an empty
        // list.
        printf("  played %zu frames, last %d pos %f first %d\n", nums.size(), rec.Last(), pos,
               nums.empty() ? -9 : nums[0]);
    }
}
