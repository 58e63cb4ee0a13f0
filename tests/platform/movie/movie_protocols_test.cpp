// A movie file is read from the disk alone: a playlist inside the game's folder that names
// a network address must not make the player connect to it, while one that names a movie
// file beside it plays that file. FFmpeg confines what a container opens from inside itself
// to local files (its file, crypto and data protocols) unless told otherwise; these keep the
// player relying on that.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/movie/movie_stream.h"
#include "platform/movie/movie_writer.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

// A listening socket on a free port of the loopback address.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  bool was_connected() const {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
};

std::string playlist(const std::string& segment) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment + "\n#EXT-X-ENDLIST\n";
}

TEST(MovieProtocols, APlaylistNamingTheNetworkConnectsNowhere) {
  Listener listener;
  ASSERT_GT(listener.port, 0);
  kobu::testing::TempDir dir;
  const std::string path =
      dir.write("net.m3u8", playlist("http://127.0.0.1:" + std::to_string(listener.port) + "/segment.ts"));
  MovieStream stream(true);
  EXPECT_FALSE(stream.open(path));
  EXPECT_FALSE(listener.was_connected());
}

TEST(MovieProtocols, APlaylistNamingAFileBesideItPlaysIt) {
  kobu::testing::TempDir dir;
  TestMovie movie;
  movie.colours = {0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_TRUE(write_test_movie(dir / "segment.avi", movie));
  const std::string path = dir.write("local.m3u8", playlist("segment.avi"));
  MovieStream stream(true);
  EXPECT_TRUE(stream.open(path));
  EXPECT_TRUE(stream.has_video());
}

}  // namespace
}  // namespace kobu::platform
