"""Draws the editor's pictures into a folder, each named as the deliverables embed it ("Knob@2x.png").

    python3 generate.py --out DIR --lato Lato-Bold.ttf --roboto Roboto-Regular.ttf --roboto-mono RobotoMono-Bold.ttf

The output is the same, byte for byte, on every run with the same libraries.
"""

import argparse
import os
import sys

import fonts


def output_name(name):
    """The file name under which the platform asks for a picture at double resolution."""
    stem, ext = os.path.splitext(name)
    return f"{stem}@2x{ext}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--lato", required=True)
    parser.add_argument("--roboto", required=True)
    parser.add_argument("--roboto-mono", required=True)
    parser.add_argument("--only", nargs="*", help="draw only these pictures (by their plain names)")
    args = parser.parse_args()

    # Before Cairo is imported: it must never see the machine's fonts.
    fonts.install({"Lato": args.lato, "Roboto": args.roboto, "RobotoMono": args.roboto_mono})
    import controls
    import panel
    import paint

    os.makedirs(args.out, exist_ok=True)
    pictures = dict(controls.PICTURES)
    pictures["background.jpg"] = panel.background
    for name, draw in pictures.items():
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, output_name(name))
        surface = draw()
        temporary = path + ".part"
        if name.endswith(".jpg"):
            paint.write_jpeg(surface, temporary)
        else:
            paint.write_png(surface, temporary)
        os.replace(temporary, path)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (fonts.FontError, ValueError) as error:
        print(f"artwork: {error}", file=sys.stderr)
        sys.exit(1)
