#!/usr/bin/python3
"""Independent picture peer: Python's PIL (Debian python3-pil).

  make W H OUT               a smooth RGB test image of W x H pixels, saved as PNG
  lanczos SRC L T R B OUT    crop SRC to the box (left, top inclusive; right, bottom exclusive),
                             resize to 828 x 464 with LANCZOS, save OUT as RGB PNG
  diff A B                   "W H mean max": mean and largest absolute channel difference of
                             two RGB images of one size
  header W H OUT             a PNG of a signature, an IHDR chunk claiming W x H, an
                             empty IDAT and IEND
  rotated W H OUT            a smooth JPEG of W x H pixels tagged "rotate 90 degrees" (EXIF 6)
  gif W H OUT                a smooth GIF of W x H pixels
  store                      stdin a picture store -> JSON list of [key, width, height, format,
                             sha256 of the PNG bytes], split at every "{PIC}" and "{FILE}"
"""
import hashlib
import io
import json
import struct
import sys
import zlib

from PIL import Image, ImageChops, ImageStat


def smooth(w, h):
    # Three gradients stretched over the image: no edge a resampling filter could ring on.
    r = Image.linear_gradient("L").resize((w, h), Image.BICUBIC)
    g = Image.linear_gradient("L").rotate(90).resize((w, h), Image.BICUBIC)
    b = Image.radial_gradient("L").resize((w, h), Image.BICUBIC)
    return Image.merge("RGB", (r, g, b))


def main():
    cmd = sys.argv[1]
    if cmd == "make":
        w, h, out = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        smooth(w, h).save(out, "PNG")
    elif cmd == "header":
        w, h, out = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
        with open(out, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"")) + chunk(b"IEND", b""))
    elif cmd == "rotated":
        w, h, out = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        exif = Image.Exif()
        exif[0x0112] = 6
        smooth(w, h).save(out, "JPEG", exif=exif.tobytes())
    elif cmd == "gif":
        w, h, out = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        smooth(w, h).save(out, "GIF")
    elif cmd == "lanczos":
        src = Image.open(sys.argv[2]).convert("RGB")
        box = tuple(int(v) for v in sys.argv[3:7])
        src.crop(box).resize((828, 464), Image.LANCZOS).save(sys.argv[7], "PNG")
    elif cmd == "diff":
        a = Image.open(sys.argv[2]).convert("RGB")
        b = Image.open(sys.argv[3]).convert("RGB")
        if a.size != b.size:
            print(a.size[0], a.size[1], "size", "differs")
            return
        d = ImageChops.difference(a, b)
        mean = sum(ImageStat.Stat(d).mean) / 3
        largest = max(high for _, high in d.getextrema())
        print(a.size[0], a.size[1], mean, largest)
    elif cmd == "store":
        data = sys.stdin.buffer.read()
        report = []
        if data:
            for piece in data.split(b"{PIC}"):
                key, png = piece.split(b"{FILE}")
                img = Image.open(io.BytesIO(png))
                report.append([key.decode("utf-8"), img.size[0], img.size[1], img.format,
                               hashlib.sha256(png).hexdigest()])
        sys.stdout.write(json.dumps(report, ensure_ascii=False))
    else:
        raise SystemExit("unknown command " + cmd)


main()
